#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"

namespace engine {

class Canvas;
class DrawList2D;
class RectTransform;

// Something drawn by a canvas: an image or a text. Its rectangle comes from the RectTransform on the
// same object (added when missing).
class Graphic : public Behaviour {
public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    // Hit-tested by the event system (true by default, even when fully transparent).
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool v) { raycastTarget_ = v; }

    // A control's transition colour (pressed, disabled…), multiplied over color().
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }

    RectTransform* rectTransform() const;
    // The nearest canvas above (or on) this object.
    Canvas* canvas() const;

    // Records the element. `toList` maps the element's local rectangle into the list's coordinates;
    // `alpha` is the product of the canvas groups above.
    virtual void Draw(DrawList2D& list, const Matrix4x4& toList, float alpha) = 0;

    void Awake() override;
    void Fields(FieldVisitor& v);

protected:
    Color DrawColor(float alpha) const {
        Color c = color_ * tint_;
        c.a *= alpha;
        return c;
    }

private:
    Color color_ = Color::white();
    bool raycastTarget_ = true;
    Color tint_ = Color::white();
};

}  // namespace engine
