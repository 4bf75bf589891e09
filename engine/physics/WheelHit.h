#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {

class Collider;

// A wheel's contact with the ground in the last fixed step.
struct WheelHit {
    Vector3 point;        ///< contact patch, world
    Vector3 normal;       ///< ground normal at the contact
    Vector3 forwardDir;   ///< rolling direction in the ground plane (steer included)
    Vector3 sidewaysDir;  ///< toward the wheel's right in the ground plane
    float force = 0.0f;   ///< normal load the suspension passes to the ground, N
    // Slip ratio: positive while the wheel drives or spins faster than the ground, negative while it
    // brakes or locks (−1 locked). See WheelFrictionCurve.
    float forwardSlip = 0.0f;
    // Slip angle in radians, positive when the contact slides toward the wheel's right.
    float sidewaysSlip = 0.0f;
    Ref<Collider> collider;  ///< the ground collider touched (reads null once it is destroyed)
};

}  // namespace engine
