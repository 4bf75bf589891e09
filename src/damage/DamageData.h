#pragma once
#include "engine/math/Vector3.h"

namespace curbside {

// One queued damage event: where the body was hit, how hard and from which side.
struct DamageData {
    engine::Vector3 DamagePoint;    ///< contact point, world space (m)
    engine::Vector3 DamageForce;    ///< relative velocity (m/s), or impulse × 0.001 for a lasting contact
    engine::Vector3 SurfaceNormal;  ///< contact normal or impulse direction, world space
    float MassFactor = 1.0f;        ///< 0..1, less for light bodies that hit the car
    float DamageMultiplier = 1.0f;  ///< 1 / number of records made from the collision
};

}  // namespace curbside
