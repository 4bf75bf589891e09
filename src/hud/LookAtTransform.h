#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace curbside {

// Keeps an object turned towards a target after everything else has moved this frame (a label that
// faces the camera, a head that follows the car). Needs a parent: the turn is worked out in its space.
class LookAtTransform : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> TargetTransform;
    engine::Vector3 LocalPositionOffset;  ///< added to the direction, in the parent's space, m
    engine::Vector3 RotationOffset;       ///< Euler angles, degrees, applied after the look rotation

    ENGINE_FIELDS(TargetTransform, LocalPositionOffset, RotationOffset)

    void LateUpdate() override;

    // The local rotation that looks along `localDirection` (parent space) and then turns by `offset`.
    static engine::Quaternion LocalLook(engine::Vector3 localDirection, engine::Vector3 offset);
};

}  // namespace curbside
