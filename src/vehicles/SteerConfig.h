#pragma once
#include "engine/core/AnimationCurve.h"
#include "engine/core/Reflection.h"

namespace curbside {

// Steering and driving-assist settings of a car. Plain data; the car keeps the steer angle.
struct SteerConfig {
    float MaxSteerAngle = 25.0f;             ///< degrees, the car's largest steer angle
    bool EnableSteerLimit = true;            ///< scale the steering input by speed while moving forward
    engine::AnimationCurve SteerLimitCurve;  ///< input factor by CurrentSpeed (m/s)
    /// Steering rate, degrees/s, by the angle (degrees) between steer angle and velocity angle: used
    /// while the wheels turn toward the direction of travel, and whenever the drift help is off.
    engine::AnimationCurve SteerChangeSpeedToVelocity;
    /// The same, used while the wheels turn away from the direction of travel during the drift help.
    engine::AnimationCurve SteerChangeSpeedFromVelocity;
    float MaxVelocityAngleForHelp = 120.0f;  ///< degrees; the drift help works below this velocity angle
    float MinSpeedForHelp = 1.5f;     ///< m/s; drift help above this speed, the low-speed spin below it
    float HelpDriftIntensity = 0.8f;  ///< 0 … 1, share of the velocity angle steered automatically
    /// Extra yaw acceleration (rad/s²) by yaw rate (rad/s), for handbrake turns and the low-speed spin.
    engine::AnimationCurve HandBrakeAngularHelpCurve;
    /// Yaw acceleration (rad/s²) by yaw rate (rad/s) while counter-steering a slide.
    engine::AnimationCurve DriftResistanceCurve;
    float MaxSpeedForMaxAngularHelp = 20.0f;  ///< m/s at which the angular help is at full strength
    float DriftLimitAngle = 0.0f;  ///< degrees; > 0 damps yaw widening a drift beyond half of it; 0 = off
    float ABS = 0.0f;              ///< 0 … 1 anti-lock strength; 0 = off
    float TCS = 0.0f;              ///< 0 … 1 traction-control strength; 0 = off

    ENGINE_FIELDS(MaxSteerAngle, EnableSteerLimit, SteerLimitCurve, SteerChangeSpeedToVelocity,
                  SteerChangeSpeedFromVelocity, MaxVelocityAngleForHelp, MinSpeedForHelp, HelpDriftIntensity,
                  HandBrakeAngularHelpCurve, DriftResistanceCurve, MaxSpeedForMaxAngularHelp, DriftLimitAngle,
                  ABS, TCS)
};

}  // namespace curbside
