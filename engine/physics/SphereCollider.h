#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A sphere; under a non-uniform scale it takes the largest scale component.
class SphereCollider : public Collider {
public:
    Vector3 center() const { return center_; }  ///< local metres
    void SetCenter(Vector3 c);
    float radius() const { return radius_; }  ///< local metres
    void SetRadius(float r);

    std::unique_ptr<btCollisionShape> BuildShape(Vector3 lossyScale, bool onBody, Vector3& localOffset,
                                                 Quaternion& localRotation) override;
    float Volume(Vector3 lossyScale) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

}  // namespace engine
