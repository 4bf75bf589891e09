#pragma once
#include "engine/core/Reflection.h"

namespace engine {

// Angle limits of a hinge, degrees; bounciness 0…1 at the stops.
struct JointLimits {
    float min = 0.0f;
    float max = 0.0f;
    float bounciness = 0.0f;
};

// A spring driving a hinge toward an angle: spring N·m/rad-ish stiffness, damper, target degrees.
struct JointSpring {
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;
};

// Freedom of one axis of a configurable joint.
enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };
ENGINE_ENUM_NAMES(ConfigurableJointMotion, Locked, Limited, Free)

// A limit of a configurable joint: metres for the linear limit, degrees for angular ones.
struct SoftJointLimit {
    float limit = 0.0f;
    float bounciness = 0.0f;
};

// Softness of a limit: with spring 0 the limit is hard; otherwise the limit pulls back like a
// spring (N/m) with damper (N·s/m).
struct SoftJointLimitSpring {
    float spring = 0.0f;
    float damper = 0.0f;
};

}  // namespace engine
