#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A capsule along one local axis; `height` is the full length including both caps.
class CapsuleCollider : public Collider {
public:
    enum Direction { X = 0, Y = 1, Z = 2 };

    Vector3 center() const { return center_; }  ///< local metres
    void SetCenter(Vector3 c);
    float radius() const { return radius_; }  ///< local metres
    void SetRadius(float r);
    float height() const { return height_; }  ///< local metres, caps included
    void SetHeight(float h);
    int direction() const { return direction_; }
    void SetDirection(int axis);

    std::unique_ptr<btCollisionShape> BuildShape(Vector3 lossyScale, bool onBody, Vector3& localOffset,
                                                 Quaternion& localRotation) override;
    float Volume(Vector3 lossyScale) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = Y;
};

}  // namespace engine
