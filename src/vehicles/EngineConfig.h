#pragma once
#include "engine/core/AnimationCurve.h"
#include "engine/core/Reflection.h"

namespace curbside {

// A car's engine as the designer tunes it. Plain data; the car keeps the running state.
struct EngineConfig {
    float MaxMotorTorque = 150.0f;                   ///< N·m in total, split evenly over the drive wheels
    engine::AnimationCurve MotorTorqueFromRpmCurve;  ///< torque factor by engine rpm ÷ 1000 (required)
    float MaxRPM = 7000.0f;                          ///< rpm, upper bound of the target rpm
    float MinRPM = 700.0f;                           ///< rpm, idle; lower bound of the target rpm
    float RPMEngineToRPMWheelsFast = 15.0f;  ///< 1/s, rpm approach while accelerating and in a limiter cut
    float RPMEngineToRPMWheelsSlow = 4.0f;   ///< 1/s, rpm approach otherwise
    float SpeedLimit = 0.0f;                 ///< m/s; ≤ 0 = none, else torque fades out above half of it
    float CutOffRPM = 6800.0f;               ///< rpm that triggers the rev-limiter cut
    float TargetCutOffRPM = 6400.0f;         ///< rpm the cut pulls the engine down to
    float CutOffTime = 0.1f;                 ///< s, length of one cut
    bool EnableTurbo = false;                ///< the engine has a turbo
    float TurboIncreaseSpeed = 3.0f;         ///< 1/s, spool-up rate factor
    float TurboDecreaseSpeed = 10.0f;        ///< 1/s, spool-down rate
    float TurboAdditionalTorque = 0.2f;      ///< extra torque fraction at full boost pressure
    bool EnableBoost = false;                ///< the car has a boost button
    float BoostAmount = 2.0f;                ///< s of boost the car starts with
    float BoostAdditionalPower = 1.0f;       ///< extra torque fraction while boosting (1 doubles it)
    float ProbabilityBackfire = 0.2f;        ///< 0 … 1, chance of a backfire per cut and per up-shift
    float RPMToNextGear = 6500.0f;           ///< rpm, automatic up-shift point
    float RPMToPrevGearDiff = 500.0f;        ///< rpm, down-shift hysteresis

    ENGINE_FIELDS(MaxMotorTorque, MotorTorqueFromRpmCurve, MaxRPM, MinRPM, RPMEngineToRPMWheelsFast,
                  RPMEngineToRPMWheelsSlow, SpeedLimit, CutOffRPM, TargetCutOffRPM, CutOffTime, EnableTurbo,
                  TurboIncreaseSpeed, TurboDecreaseSpeed, TurboAdditionalTorque, EnableBoost, BoostAmount,
                  BoostAdditionalPower, ProbabilityBackfire, RPMToNextGear, RPMToPrevGearDiff)
};

}  // namespace curbside
