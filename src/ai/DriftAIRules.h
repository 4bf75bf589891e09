#pragma once
#include "engine/math/Vector3.h"

namespace curbside {

// The drift driver's formulas, as small pure functions (speeds in m/s, distances in m, angles in
// degrees). DriftAIControl walks them in order each physics step.
class DriftAIRules {
public:
    DriftAIRules() = delete;

    // Below this velocity angle a car counts as not yet sliding (signed: a slide the other way, to a
    // negative angle, does not count).
    static constexpr float kSlidingVelocityAngle = 15.0f;
    // The handbrake comes on only when the car is this much faster than it should be (x below −0.1).
    static constexpr float kHandBrakePedal = -0.1f;

    // Signed angle from the car's forward axis to a car-local point with its height dropped, positive
    // to the right; 0 for a point at the car.
    static float AngleFromForward(engine::Vector3 local);
    // The speed aimed for from the bend: between MinSpeed and MaxSpeed by the bend factor alone (the
    // path's limit caps it later).
    static float AimedSpeed(float minSpeed, float maxSpeed, float bendFactor);
    // Behind a car moving at `aheadSpeed`, `distance` away: its speed when touching, easing back to
    // the aim as the gap grows to `obstacleHitDistance`.
    static float BehindCarSpeed(float aimed, float aheadSpeed, float distance, float obstacleHitDistance);
    // target / speed − 1, not yet held to −1 … 1; standing still, any positive target is 1.
    static float RawPedal(float target, float speed);

    struct Pedals {
        float acceleration = 0.0f;
        float brakeReverse = 0.0f;
        bool handBrake = false;
    };
    // The pedals from the raw pedal value: in a sharp bend (|bend angle| above `lookAngle`) while the
    // car is not yet sliding, a car too fast pulls the handbrake instead of braking, which swings its
    // tail out; otherwise throttle or foot brake.
    static Pedals DriftPedals(float rawPedal, float bendAngle, float lookAngle, float velocityAngle);
    // Steering input from the angle to the aim point.
    static float Steer(float angle, float maxSteerAngle, float steerMultiplier);
};

}  // namespace curbside
