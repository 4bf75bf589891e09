#pragma once
#include "engine/core/Reflection.h"
#include "engine/math/Vector3.h"

namespace curbside {

// One candidate hinge of a detachable body part (a bonnet on its rear edge, a door on its front
// edge). A loosened part picks one of its candidates at random.
struct PartJoint {
    engine::Vector3 hingeAnchor;         ///< part-local hinge point (m)
    engine::Vector3 hingeAxis;           ///< part-local hinge axis
    bool useLimits = false;              ///< limit the hinge angle
    float minLimit = 0.0f;               ///< degrees
    float maxLimit = 0.0f;               ///< degrees
    float bounciness = 0.0f;             ///< 0..1 at the limits
    bool useSpring = false;              ///< drive the hinge with a spring
    float springTargetPosition = 0.0f;   ///< degrees
    float springForce = 0.0f;            ///< stiffness
    float springDamper = 0.0f;           ///< damping
    bool UseDetachSpeed = false;         ///< wind blows it open and tears it off at speed
    float springTargetPositionMaxSpeed = 0.0f;  ///< degrees, while moving in carDirection
    float springForceMaxSpeed = 0.0f;           ///< stiffness reached at maxDetachSpeed
    float maxDetachSpeed = 0.0f;                ///< m/s; above it the part starts to tear off
    int carDirection = 0;                       ///< 1 forward, -1 backward: the travel that blows it open
    float DetachTime = 0.0f;                    ///< s above maxDetachSpeed before it tears off

    ENGINE_FIELDS(hingeAnchor, hingeAxis, useLimits, minLimit, maxLimit, bounciness, useSpring,
                  springTargetPosition, springForce, springDamper, UseDetachSpeed, springTargetPositionMaxSpeed,
                  springForceMaxSpeed, maxDetachSpeed, carDirection, DetachTime)
};

}  // namespace curbside
