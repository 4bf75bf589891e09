/*
 * Works out the steering angle, the yaw rate and the steering wheel's rotation for one step,
 * without keeping any state. SteerAngleStep combines the driver's input with CounterSteer and
 * picks its turning speed through TurningTowardVelocity; the pair of angles it returns must be
 * passed back in on the next step. AngularHelpYaw adjusts the yaw rate and uses DriftLimitFactor
 * to hold back a widening slide.
 */
#include "src/vehicles/CarSteeringRules.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace curbside {

using engine::Mathf;

namespace {
constexpr float kDriftHelpMinVelocityAngle = 0.001f;  // degrees; below this the car runs straight
constexpr float kDriftResistanceMaxAngle = 150.0f;    // degrees; past this the slide is a spin
constexpr float kDriftResistanceFullAngle = 60.0f;    // degrees of slide for full drift resistance
constexpr float kLowSpeedSpinGain = 5.0f;
constexpr float kDriftLimitGain = 10.0f;
}  // namespace

// The comparisons are strict, so a value exactly on a threshold leaves the help off, as do neutral
// and reverse. The side of the slide does not matter.
bool CarSteeringRules::DriftHelpOn(const SteerConfig& steer, float velocityAngle, float currentSpeed,
                                   int currentGear) {
    const float va = std::abs(velocityAngle);
    return va > kDriftHelpMinVelocityAngle && va < steer.MaxVelocityAngleForHelp &&
           currentSpeed > steer.MinSpeedForHelp && currentGear > 0;
}

float CarSteeringRules::DriftHelpBase(const SteerConfig& steer, float velocityAngle) {
    const float M = steer.MaxSteerAngle;
    // The result keeps the sign of the slide and cannot pass full lock: 40 degrees at an intensity
    // of 0.5 gives 20.
    return Mathf::Clamp(velocityAngle * steer.HelpDriftIntensity, -M, M);
}

float CarSteeringRules::CounterSteer(float velocityAngle, float prevVelocityAngle, float maxSteerAngle,
                                     int vehicleDirection) {
    if (vehicleDirection != 1)
        return 0.0f;
    // This is the change since the last step, so it is not multiplied by dt. With a maximum of 45
    // degrees, a slide growing from 10 to 14 adds 4 × 0.5 = 2 degrees.
    return (velocityAngle - prevVelocityAngle) * (maxSteerAngle / 90.0f);
}

// True when the last step moved the wheels toward the velocity angle and they have not reached it:
// 10, then 8, with the velocity at 2. Wheels that did not move give false.
bool CarSteeringRules::TurningTowardVelocity(float prevSteerAngle, float currentSteerAngle,
                                             float velocityAngle) {
    return (prevSteerAngle > currentSteerAngle && currentSteerAngle > velocityAngle) ||
           (prevSteerAngle < currentSteerAngle && currentSteerAngle < velocityAngle);
}

// The counter-steer is added after the rate-limited step, so the rate does not delay it, and the
// last clamp keeps the sum within full lock. With M = 40, base 0, l = 0.5 and full input the
// target is 20; from 10, a rate of 100 and dt = 0.02 move it by 1 to 11, and a counter-steer of 2
// makes it 13.
CarSteerAngles CarSteeringRules::SteerAngleStep(const SteerConfig& steer, const CarSteerInput& in,
                                                CarSteerAngles angles) {
    const float M = steer.MaxSteerAngle;
    const float VA = in.velocityAngle;
    // 4. Counter-steer.
    const float c = CounterSteer(VA, in.prevVelocityAngle, M, in.vehicleDirection);
    // 5. Speed limit of the input.
    const float l = (steer.EnableSteerLimit && in.vehicleDirection == 1)
                        ? steer.SteerLimitCurve.Evaluate(in.currentSpeed)
                        : 1.0f;
    // 6. Target.
    const float target = Mathf::Clamp(in.base + l * in.horizontal * M, -M, M);
    // 7. Rate.
    const bool toVelocity = !in.driftHelp || TurningTowardVelocity(angles.prev, angles.current, VA);
    const engine::AnimationCurve& curve =
        toVelocity ? steer.SteerChangeSpeedToVelocity : steer.SteerChangeSpeedFromVelocity;
    // The curve is read at the gap to the velocity angle, not to the target. The factor l later
    // scales this rate as well, so a speed limit on steering makes it slower and not just smaller.
    const float rate = curve.Evaluate(std::abs(VA - angles.current));
    // 8. Remember.
    CarSteerAngles out;
    // Has to be the angle from before this step, since TurningTowardVelocity compares the two next
    // time.
    out.prev = angles.current;
    // 9. Step toward the target.
    const float s = Mathf::MoveTowards(angles.current, target, l * rate * in.dt);
    // 10. Add the counter-steer.
    out.current = Mathf::Clamp(c + s, -M, M);
    return out;
}

// Returns the new yaw rate, not an increment. The curve sees only the size of the rate, so the
// direction of the push comes from `horizontal`.
float CarSteeringRules::LowSpeedSpinYaw(const SteerConfig& steer, float yawRate, float horizontal, float dt) {
    return yawRate +
           dt * steer.HandBrakeAngularHelpCurve.Evaluate(std::abs(yawRate)) * horizontal * kLowSpeedSpinGain;
}

float CarSteeringRules::DriftLimitFactor(float absVelocityAngle, float driftLimitAngle) {
    const float L = driftLimitAngle;
    if (absVelocityAngle <= L * 0.5f)
        return 1.0f;
    if (absVelocityAngle >= L)
        return 0.0f;
    // With a limit of 60 the factor is 1 up to 30 degrees, 0.5 at 45 and 0 from 60 on. A limit of
    // 0 never gets this far, so there is no division by zero.
    return (L - absVelocityAngle) / (L * 0.5f);
}

// The steering helps are summed in `add` and joined to omega at the end, so the drift limit damps
// the yaw the car came in with and not the help given in this step.
float CarSteeringRules::AngularHelpYaw(const SteerConfig& steer, const CarYawInput& in) {
    const float h = in.horizontal;
    const float VA = in.velocityAngle;
    float omega = in.yawRate;
    const float k = steer.MaxSpeedForMaxAngularHelp > 0.0f
                        ? Mathf::Clamp01(in.currentSpeed / steer.MaxSpeedForMaxAngularHelp)
                        : 1.0f;
    // 1.
    const float b = h * k * in.dt;
    float add = 0.0f;
    // 2. Drift resistance while counter-steering (or not steering).
    if (h * VA >= 0.0f && std::abs(VA) < kDriftResistanceMaxAngle) {
        // Turns the yaw rate into one that is positive when it widens the slide, whichever side
        // that is: −30 degrees with 0.5 and 30 degrees with −0.5 both give 0.5.
        const float y = VA < 0.0f ? in.yawRate : -in.yawRate;
        add = b * steer.DriftResistanceCurve.Evaluate(y) *
              Mathf::Clamp01(std::abs(VA) / kDriftResistanceFullAngle);
    }
    // 3. Handbrake turn.
    if (in.inHandBrake)
        add += b * steer.HandBrakeAngularHelpCurve.Evaluate(-std::abs(omega));
    // 4. Drift limit: damp yaw that widens the slide.
    const float L = steer.DriftLimitAngle;
    // Opposite signs of slide and yaw mean the slide is widening. A limit of 0 switches the
    // damping off, and the wheel count is tested because it divides below.
    if (L > 0.0f && VA * in.yawRate < 0.0f && in.wheelCount > 0) {
        const float n = static_cast<float>(in.groundedWheels);
        const float f = DriftLimitFactor(std::abs(VA), L);
        // With dt = 0.02 and 4 of 4 wheels grounded, q is 0.2, so at f = 0.5 a yaw rate of 1 drops
        // to 0.9. Fewer grounded wheels damp less and none not at all; the clamp stops a long step
        // from overshooting.
        const float q = Mathf::Clamp01(in.dt * (n / static_cast<float>(in.wheelCount)) * kDriftLimitGain);
        omega = omega + (omega * f - omega) * q;
    }
    // 5.
    return omega + add;
}

engine::Quaternion CarSteeringRules::SteeringWheelRotation(float startTilt, float currentSteerAngle,
                                                           float maxSteerAngle, float steerWheelMaxAngle) {
    // The wheel turns in proportion to the steer angle: 20 of 40 degrees with a wheel maximum of
    // 450 gives 225. A maximum steer angle of 0 leaves it unturned instead of dividing by zero.
    const float turn = maxSteerAngle != 0.0f ? currentSteerAngle / maxSteerAngle * steerWheelMaxAngle : 0.0f;
    // The order matters: with the turn as the right-hand factor, the wheel spins about its own
    // tilted axis.
    return engine::Quaternion::AngleAxis(startTilt, engine::Vector3::right()) *
           engine::Quaternion::AngleAxis(turn, engine::Vector3(0.0f, 0.0f, -1.0f));
}

}  // namespace curbside
