#pragma once
#include "engine/math/Vector3.h"

namespace engine {

class Collider;

// One point of a contact between two colliders, seen from the receiving side: the normal points
// away from the other collider, toward this one.
struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    // Signed distance between the surfaces (negative when they overlap), metres.
    float separation = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

}  // namespace engine
