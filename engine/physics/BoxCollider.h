/*
 * Describes a box by its local centre and size, and supplies the Bullet shape and volume for a
 * given scale. The setters mark the shape dirty.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vector3 center() const { return center_; }  ///< local metres
    void SetCenter(Vector3 c);
    Vector3 size() const { return size_; }  ///< local metres
    void SetSize(Vector3 s);

    std::unique_ptr<btCollisionShape> BuildShape(Vector3 lossyScale, bool onBody, Vector3& localOffset,
                                                 Quaternion& localRotation) override;
    float Volume(Vector3 lossyScale) const override;

    void CheckValues(FieldCheck& check) const override;

    void Fields(FieldVisitor& v) {
        Collider::Fields(v);
        v("center", center_);
        v("size", size_);
    }

private:
    Vector3 center_;
    // Full edge lengths; BuildShape halves them because btBoxShape takes half extents.
    Vector3 size_{1, 1, 1};
};

}  // namespace engine
