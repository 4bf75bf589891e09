#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Text)

// Labels default to dark grey on the usual light panels.
Text::Text() {
    SetColor(Color(0.196f, 0.196f, 0.196f, 1.0f));
}

Vector2 Text::preferredSize() const {
    float wrapWidth = 0.0f;
    if (wrap_) {
        if (RectTransform* rt = rectTransform())
            wrapWidth = rt->rect().width;
    }
    return DrawList2D::MeasureText(text_, static_cast<float>(fontSize_), wrapWidth);
}

void Text::Draw(DrawList2D& list, const Matrix4x4& toList, float alpha) {
    if (text_.empty())
        return;
    Color c = DrawColor(alpha);
    if (c.a <= 0.0f)
        return;
    RectTransform* rt = rectTransform();
    if (!rt)
        return;
    Rect r = rt->rect();
    // Text is laid out upright: the box is the rectangle's footprint and the glyphs scale with it.
    Vector3 a = toList.MultiplyPoint3x4({r.xMin(), r.yMin(), 0});
    Vector3 b = toList.MultiplyPoint3x4({r.xMax(), r.yMax(), 0});
    Vector3 up = toList.MultiplyVector({0, 1, 0});
    float scale = std::sqrt(up.x * up.x + up.y * up.y);
    Rect box(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    if (scale <= 0.0f)
        return;
    list.DrawText(text_, box, static_cast<float>(fontSize_) * scale, c, alignment_, wrap_);
}

void Text::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v("text", text_);
    v("fontSize", fontSize_);
    v("alignment", alignment_);
    v("wrap", wrap_);
}

}  // namespace engine
