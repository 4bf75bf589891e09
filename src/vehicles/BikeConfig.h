#pragma once
#include "engine/core/AnimationCurve.h"
#include "engine/core/Reflection.h"

namespace curbside {

// How a two-wheeler leans, shifts its rider's weight and decides it has crashed. Plain data; the
// bike keeps the running state.
struct BikeConfig {
    engine::AnimationCurve SpeedRollAngle;     ///< target lean magnitude (degrees) by CurrentSpeed (m/s); required
    engine::AnimationCurve RollAngualrLimit;   ///< roll rate (rad/s) by the lean error (degrees); required
    float WheelOffsetInMaxRoll = 0.1f;         ///< m, sideways shift of both wheels at a 90° lean
    float MaxHeightDiffWheelsForChangeCom = 1.0f;  ///< m of wheel height difference over which the weight shift fades
    float MaxPitchAngularInAir = 2.0f;         ///< rad/s² of pitch rate per unit of Pitch in the air
    float MaxYawAngularInAir = 2.0f;           ///< rad/s² of yaw rate per unit of steering in the air
    float MaxReverseSpeedForCrash = 5.0f;      ///< m/s; rolling backward faster on the ground is a crash
    float MaxSqrGForceForCrash = 100.0f;       ///< (m/s)²; a larger squared velocity change in one step is a crash
    float TargetReverseSpeed = 3.0f;           ///< m/s backward at full BrakeReverse
    float MaxLeanForCrash = 0.0f;              ///< degrees; a grounded bike leaning further has gone down; 0 = off

    ENGINE_FIELDS(SpeedRollAngle, RollAngualrLimit, WheelOffsetInMaxRoll, MaxHeightDiffWheelsForChangeCom,
                  MaxPitchAngularInAir, MaxYawAngularInAir, MaxReverseSpeedForCrash, MaxSqrGForceForCrash,
                  TargetReverseSpeed, MaxLeanForCrash)
};

}  // namespace curbside
