/*
 * Turns bend angles, speeds and gaps into an aimed speed, pedals and steering, keeping no state
 * between calls; the raw pedal stays unbounded until the pedal choice clamps it.
 */
#include "src/ai/DriftAIRules.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace curbside {

float DriftAIRules::AngleFromForward(engine::Vector3 local) {
    local.y = 0.0f;
    // A point straight above or below has no direction left once its height is dropped.
    if (local.sqrMagnitude() <= 0.0f)
        return 0.0f;
    const float angle = engine::Vector3::Angle(engine::Vector3::forward(), local);
    return local.x >= 0.0f ? angle : -angle;
}

float DriftAIRules::AimedSpeed(float minSpeed, float maxSpeed, float bendFactor) {
    const float u = minSpeed + (maxSpeed - minSpeed) * bendFactor;
    return std::min(std::max(u, minSpeed), maxSpeed);
}

float DriftAIRules::BehindCarSpeed(float aimed, float aheadSpeed, float distance, float obstacleHitDistance) {
    // Aiming for 20 m/s, 7.5 m behind a car doing 10 with a 15 m range, k is 0.5 and the result
    // 15; the min keeps a faster car ahead from raising the aim.
    const float k =
        obstacleHitDistance > 0.0f ? engine::Mathf::Clamp01(distance / obstacleHitDistance) : 1.0f;
    return std::min(aimed, aheadSpeed + (aimed - aheadSpeed) * k);
}

float DriftAIRules::RawPedal(float target, float speed) {
    if (speed <= 0.0f)
        return target > 0.0f ? 1.0f : 0.0f;
    return target / speed - 1.0f;
}

DriftAIRules::Pedals DriftAIRules::DriftPedals(float x, float bendAngle, float lookAngle,
                                               float velocityAngle) {
    Pedals p;
    if (std::fabs(bendAngle) > lookAngle && velocityAngle < kSlidingVelocityAngle) {
        p.handBrake = x < kHandBrakePedal;
        // The lower bound of 0 rules out the foot brake, so x = -0.05 merely coasts.
        x = std::clamp(x, 0.0f, 1.0f);
    } else {
        x = std::clamp(x, -1.0f, 1.0f);
    }
    p.acceleration = std::max(x, 0.0f);
    p.brakeReverse = std::max(-x, 0.0f);
    return p;
}

float DriftAIRules::Steer(float angle, float maxSteerAngle, float steerMultiplier) {
    const float m = maxSteerAngle > 0.0f ? maxSteerAngle : 1.0f;
    return std::clamp(angle / m * steerMultiplier, -1.0f, 1.0f);
}

}  // namespace curbside
