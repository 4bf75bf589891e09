#pragma once
#include <string>

#include "engine/render/DrawList2D.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A label. Lines break at '\n' and, with wrap on, between words that do not fit the rectangle.
class Text : public Graphic {
public:
    Text();

    const std::string& text() const { return text_; }
    void SetText(std::string s) { text_ = std::move(s); }
    // Em height in the canvas's units (pixels at scale 1).
    int fontSize() const { return fontSize_; }
    void SetFontSize(int s) { fontSize_ = s < 1 ? 1 : s; }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    bool wrap() const { return wrap_; }
    void SetWrap(bool w) { wrap_ = w; }

    // Size of the laid-out text at the font size, unscaled.
    Vector2 preferredSize() const;

    void Draw(DrawList2D& list, const Matrix4x4& toList, float alpha) override;
    void Fields(FieldVisitor& v);

private:
    std::string text_;
    int fontSize_ = 14;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool wrap_ = true;
};

}  // namespace engine

namespace engine {
ENGINE_ENUM_NAMES(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                  LowerLeft, LowerCenter, LowerRight)
}
