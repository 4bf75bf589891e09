#pragma once
#include "engine/math/Quaternion.h"
#include "src/vehicles/SteerConfig.h"

namespace curbside {

// What the steering step knows about the car when it turns the wheels.
struct CarSteerInput {
    bool driftHelp = false;          ///< the drift help is on this step
    float base = 0.0f;               ///< automatic part of the steer angle, degrees
    float velocityAngle = 0.0f;      ///< VA, degrees
    float prevVelocityAngle = 0.0f;  ///< PVA, degrees
    int vehicleDirection = 0;        ///< −1, 0, 1
    float currentSpeed = 0.0f;       ///< m/s
    float horizontal = 0.0f;         ///< steering input h, −1 … 1
    float dt = 0.0f;                 ///< s
};

// The steer angle's two values that persist between steps, degrees.
struct CarSteerAngles {
    float prev = 0.0f;
    float current = 0.0f;
};

// What the angular help works with, read at the start of the steering step.
struct CarYawInput {
    float horizontal = 0.0f;     ///< h
    float velocityAngle = 0.0f;  ///< VA, degrees
    float currentSpeed = 0.0f;   ///< m/s
    float yawRate = 0.0f;        ///< ω, rad/s, + turning right
    bool inHandBrake = false;
    int groundedWheels = 0;
    int wheelCount = 0;
    float dt = 0.0f;
};

// Steering and yaw assists, as pure functions of the values they use.
class CarSteeringRules {
public:
    CarSteeringRules() = delete;

    // The drift help works while driving forward in gear, above a crawl, in a slide that is not yet
    // a spin.
    static bool DriftHelpOn(const SteerConfig& steer, float velocityAngle, float currentSpeed,
                            int currentGear);

    // The wheels turn into the slide by themselves, by a share of the velocity angle.
    static float DriftHelpBase(const SteerConfig& steer, float velocityAngle);

    // Counter-steer: the change of the velocity angle since the last step, scaled to the steer range,
    // while moving forward.
    static float CounterSteer(float velocityAngle, float prevVelocityAngle, float maxSteerAngle,
                              int vehicleDirection);

    // Whether the steer angle is already on its way toward the direction of travel.
    static bool TurningTowardVelocity(float prevSteerAngle, float currentSteerAngle, float velocityAngle);

    // Steps 4 to 10 of the steering step: the new steer angle, with the previous one remembered.
    static CarSteerAngles SteerAngleStep(const SteerConfig& steer, const CarSteerInput& in,
                                         CarSteerAngles angles);

    // Low-speed spin with both pedals: the yaw rate after one step.
    static float LowSpeedSpinYaw(const SteerConfig& steer, float yawRate, float horizontal, float dt);

    // The angular help: the yaw rate the body gets (drift resistance, handbrake turn, drift limit).
    static float AngularHelpYaw(const SteerConfig& steer, const CarYawInput& in);

    // Drift-limit damping factor f: 1 up to half the limit angle, 0 from the limit on, linear between.
    static float DriftLimitFactor(float absVelocityAngle, float driftLimitAngle);

    // Local rotation of the steering-wheel model for a steer angle.
    static engine::Quaternion SteeringWheelRotation(float startTilt, float currentSteerAngle,
                                                    float maxSteerAngle, float steerWheelMaxAngle);
};

}  // namespace curbside
