/*
 * Builds an image's triangles in local coordinates and records them in a draw list. Draw has
 * BuildGeometry fill scratch_, maps the vertices through toList and submits them with the sprite's
 * texture. Partial fills take their uv from the full rectangle, so a bar uncovers its picture
 * instead of squeezing it.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/AssetField.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Image)
// Images name their sprites in scene files, so the loader comes with them.
[[maybe_unused]] static const bool kSpriteLoader = (Sprite::RegisterAssetLoader(), true);

namespace {

Vector2 UvAt(const Rect& r, const Rect& uv, Vector2 p) {
    // A zero-sized side maps to the start of the uv range instead of dividing by zero. At x 50 of
    // a 200 wide rectangle u is 0.25, which in a uv range from 0.5 to 1 gives 0.625.
    float u = r.width != 0 ? (p.x - r.x) / r.width : 0.0f;
    float v = r.height != 0 ? (p.y - r.y) / r.height : 0.0f;
    return {uv.x + u * uv.width, uv.y + v * uv.height};
}

void AddQuad(std::vector<Vertex2D>& out, const Rect& full, const Rect& part, const Rect& uv, Color c) {
    Vector2 p[4] = {{part.xMin(), part.yMin()},
                    {part.xMin(), part.yMax()},
                    {part.xMax(), part.yMax()},
                    {part.xMax(), part.yMin()}};
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    for (int i : {0, 1, 2, 0, 2, 3}) out.push_back({p[i], UvAt(full, uv, p[i]), c});
}

// Radial fills sweep in the rectangle's normalised square (as uv space does), so the corners sit at
// 45-degree steps and every eighth of a turn covers an eighth of the area whatever the aspect.
Vector2 EdgePoint(const Rect& r, float deg) {
    float a = deg * Mathf::Deg2Rad;
    float dx = std::cos(a), dy = std::sin(a);
    // Stretches the direction until its longer component is 1, which lands on the square's edge:
    // 45 degrees gives (1, 1), a corner. The longer component is never near zero.
    float t = 1.0f / std::max(std::fabs(dx), std::fabs(dy));
    Vector2 c = r.center();
    return {c.x + dx * t * r.width * 0.5f, c.y + dy * t * r.height * 0.5f};
}

void AddRadial(std::vector<Vertex2D>& out, const Rect& r, const Rect& uv, Color c, float amount,
               float startDeg, bool clockwise) {
    if (amount <= 0.0f || r.width <= 0 || r.height <= 0)
        return;
    // Angles grow counter-clockwise. A clockwise quarter from 90 sweeps -90 to 0 and is split at
    // 45, giving two triangles.
    float sweep = 360.0f * amount * (clockwise ? -1.0f : 1.0f);
    float end = startDeg + sweep;
    // Break the sweep at the corners so each slice has its outer edge on one side.
    std::vector<float> angles{startDeg};
    float lo = std::min(startDeg, end), hi = std::max(startDeg, end);
    // Starts at the corner in lo's own quarter turn, which may lie before lo: for 60 it is 45,
    // skipped, then 135.
    for (float a = std::floor(lo / 90.0f) * 90.0f + 45.0f; a < hi; a += 90.0f) {
        if (a > lo)
            angles.push_back(a);
    }
    // The start angle stays first; only the corners are sorted, in sweep direction.
    std::sort(angles.begin() + 1, angles.end(), [&](float a, float b) { return clockwise ? a > b : a < b; });
    angles.push_back(end);
    Vector2 centre = r.center();
    Vertex2D vc{centre, UvAt(r, uv, centre), c};
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        Vector2 a = EdgePoint(r, angles[i]), b = EdgePoint(r, angles[i + 1]);
        out.push_back(vc);
        out.push_back({a, UvAt(r, uv, a), c});
        out.push_back({b, UvAt(r, uv, b), c});
    }
}

}  // namespace

void Image::SetFillAmount(float a) {
    fillAmount_ = Mathf::Clamp01(a);
}

void Image::BuildGeometry(std::vector<Vertex2D>& out, Color color) const {
    RectTransform* rt = rectTransform();
    if (!rt)
        return;
    Rect r = rt->rect();
    Rect uv = sprite_ ? sprite_->uv : Rect(0, 0, 1, 1);
    // A full image needs no cutting, whatever its fill method.
    if (type_ == Type::Simple || fillAmount_ >= 1.0f) {
        AddQuad(out, r, r, uv, color);
        return;
    }
    float f = fillAmount_;
    if (f <= 0.0f)
        return;
    switch (fillMethod_) {
        case FillMethod::Horizontal: {
            float w = r.width * f;
            // Any origin but 1 fills from the left. Width 200 at 0.25 from the right covers the
            // last 50.
            Rect part = fillOrigin_ == 1 ? Rect(r.xMax() - w, r.y, w, r.height) : Rect(r.x, r.y, w, r.height);
            AddQuad(out, r, part, uv, color);
            break;
        }
        case FillMethod::Vertical: {
            float h = r.height * f;
            Rect part = fillOrigin_ == 1 ? Rect(r.x, r.yMax() - h, r.width, h) : Rect(r.x, r.y, r.width, h);
            AddQuad(out, r, part, uv, color);
            break;
        }
        case FillMethod::Radial360: {
            static constexpr float kStart[4] = {270.0f, 0.0f, 90.0f, 180.0f};
            // The double modulo keeps the index within 0 to 3 for negative origins too: -1 becomes
            // 3, the left side.
            AddRadial(out, r, uv, color, f, kStart[((fillOrigin_ % 4) + 4) % 4], fillClockwise_);
            break;
        }
    }
}

void Image::Draw(DrawList2D& list, const Matrix4x4& toList, float alpha) {
    Color c = DrawColor(alpha);
    if (c.a <= 0.0f)
        return;
    // Clearing keeps the capacity, so later draws can reuse the memory.
    scratch_.clear();
    BuildGeometry(scratch_, c);
    if (scratch_.empty())
        return;
    for (Vertex2D& v : scratch_) {
        Vector3 p = toList.MultiplyPoint3x4({v.position.x, v.position.y, 0});
        v.position = {p.x, p.y};
    }
    list.Triangles(scratch_.data(), scratch_.size(), sprite_ ? sprite_->texture.get() : nullptr);
}

void Image::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v("sprite", sprite_);
    v("imageType", type_);  // "type" names the component in scene files
    v("fillMethod", fillMethod_);
    v("fillOrigin", fillOrigin_);
    v("fillAmount", fillAmount_);
    v("fillClockwise", fillClockwise_);
}

}  // namespace engine
