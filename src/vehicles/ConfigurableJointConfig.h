#pragma once
#include "engine/core/Reflection.h"
#include "engine/math/Vector3.h"
#include "engine/physics/JointTypes.h"

namespace curbside {

// Settings of a trailer's hitch joint. Plain data; the trailer builds the joint from it when it
// hitches. The joint's axes are the trailer's, taken as if it stood aligned with the car.
struct ConfigurableJointConfig {
    engine::Vector3 Axis{0, 1, 0};  ///< primary axis in the trailer's frame (unit vector)
    engine::ConfigurableJointMotion XMotion = engine::ConfigurableJointMotion::Locked;
    engine::ConfigurableJointMotion YMotion = engine::ConfigurableJointMotion::Limited;
    engine::ConfigurableJointMotion ZMotion = engine::ConfigurableJointMotion::Locked;
    engine::ConfigurableJointMotion AngularXMotion = engine::ConfigurableJointMotion::Limited;
    engine::ConfigurableJointMotion AngularYMotion = engine::ConfigurableJointMotion::Limited;
    engine::ConfigurableJointMotion AngularZMotion = engine::ConfigurableJointMotion::Limited;
    float HighAngularXLimit = 100.0f;  ///< degrees
    float LowAngularXLimit = -100.0f;  ///< degrees
    float AngularYLimit = 20.0f;       ///< degrees, either way
    float AngularZLimit = 13.0f;       ///< degrees, either way
    float BrakeForce = 5000000.0f;     ///< N that break the hitch
    float BreakTorque = 5000000.0f;    ///< N·m that break the hitch

    ENGINE_FIELDS(Axis, XMotion, YMotion, ZMotion, AngularXMotion, AngularYMotion, AngularZMotion,
                  HighAngularXLimit, LowAngularXLimit, AngularYLimit, AngularZLimit, BrakeForce, BreakTorque)
};

}  // namespace curbside
