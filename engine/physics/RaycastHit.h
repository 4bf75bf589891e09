#pragma once
#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// One ray hit. The pointers are valid until the scene changes (do not keep them across frames;
// take a Ref if you need to).
struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Collider* collider_ = nullptr;
    Rigidbody* rigidbody_ = nullptr;

    Collider* collider() const { return collider_; }
    // The body the hit collider belongs to, or null for a static collider.
    Rigidbody* rigidbody() const { return rigidbody_; }
    // The hit collider's transform (the body's transform when it belongs to one).
    Transform* transform() const;
};

}  // namespace engine
