#include "src/vehicles/BikeRules.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace curbside {

namespace {
constexpr float kFullLeanVelocityAngle = 5.0f;  // degrees of velocity angle that ask for the full lean
constexpr float kReverseAcceleration = 5.0f;    // m/s² of the slow reverse
}  // namespace

float BikeRules::LeanAngle(engine::Vector3 groundNormal, engine::Vector3 up, engine::Vector3 forward) {
    // Measured about the forward axis only: the whole angle between the normal and the bike's up
    // would count a wheelie or a slope as a lean, with a sign that flips at random as the roll
    // crosses zero, and the roll control would then throw the bike over.
    const float y = engine::Vector3::Dot(engine::Vector3::Cross(groundNormal, up), forward);
    const float x = engine::Vector3::Dot(groundNormal, up);
    if (y == 0.0f && x == 0.0f)
        return 0.0f;
    return std::atan2(y, x) * engine::Mathf::Rad2Deg;
}

float BikeRules::TargetLean(float speedRollAngle, bool frontGrounded, float velocityAngle, float horizontal) {
    if (frontGrounded)
        return speedRollAngle * std::clamp(velocityAngle / kFullLeanVelocityAngle, -1.0f, 1.0f);
    return -speedRollAngle * horizontal;
}

float BikeRules::RollRate(const BikeConfig& bike, float leanError) {
    const float sign = leanError >= 0.0f ? 1.0f : -1.0f;
    return sign * bike.RollAngualrLimit.Evaluate(std::abs(leanError));
}

float BikeRules::ComReturnFraction(float pitch, float h) {
    if (pitch > 0.0f)
        return engine::Mathf::Clamp01(-h);
    if (pitch < 0.0f)
        return engine::Mathf::Clamp01(h);
    return 1.0f;
}

bool BikeRules::IsCrash(const BikeConfig& bike, engine::Vector3 velocityChange, float localForwardSpeed,
                        bool grounded, float lean) {
    return velocityChange.sqrMagnitude() > bike.MaxSqrGForceForCrash ||
           (grounded && localForwardSpeed < -bike.MaxReverseSpeedForCrash) ||
           (grounded && bike.MaxLeanForCrash > 0.0f && std::abs(lean) > bike.MaxLeanForCrash);
}

float BikeRules::ReverseSpeed(const BikeConfig& bike, float forwardSpeed, float brakeReverse, float dt) {
    return engine::Mathf::MoveTowards(forwardSpeed, -brakeReverse * bike.TargetReverseSpeed,
                                      kReverseAcceleration * dt);
}

float BikeRules::WheelOffset(const BikeConfig& bike, float lean) {
    return -bike.WheelOffsetInMaxRoll * std::clamp(lean / 90.0f, -1.0f, 1.0f);
}

}  // namespace curbside
