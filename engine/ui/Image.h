#pragma once
#include <memory>
#include <vector>

#include "engine/render/DrawList2D.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

// A flat or textured rectangle, optionally only partly filled (bars, gauges, radial timers).
class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
    using FillOrigin = int;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    Type type() const { return type_; }
    void SetType(Type t) { type_ = t; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    FillOrigin fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(FillOrigin o) { fillOrigin_ = o; }
    // 0…1; only used by Filled images.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float a);
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool v) { fillClockwise_ = v; }

    void Draw(DrawList2D& list, const Matrix4x4& toList, float alpha) override;
    // The triangles Draw records, in local rectangle coordinates (tests and custom drawing).
    void BuildGeometry(std::vector<Vertex2D>& out, Color color) const;

    void Fields(FieldVisitor& v);

private:
    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    FillOrigin fillOrigin_ = 0;
    float fillAmount_ = 1.0f;
    bool fillClockwise_ = true;
    std::vector<Vertex2D> scratch_;
};

ENGINE_ENUM_NAMES(Image::Type, Simple, Filled)
ENGINE_ENUM_NAMES(Image::FillMethod, Horizontal, Vertical, Radial360)

}  // namespace engine
