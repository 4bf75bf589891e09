/*
 * Turns what the driver sees into an aimed speed, a pedal value and a sideways offset. On the
 * speed side, the bend factor feeds the aimed speed, a car ahead can only lower it, and the pedal
 * compares the result with the current speed. On the sideways side, the ray hits pick a target
 * offset, and the gain and step limit govern how the offset approaches it. Nothing is stored
 * between calls.
 */
#include "src/ai/RaceAIRules.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace curbside {

float RaceAIRules::BendSpeedFactor(float bendAngle, float lookAngle) {
    if (lookAngle <= 0.0f)
        return 1.0f;
    // With a look angle of 90, bends of 45 and 135 degrees both give 0.5; the clamp matters only
    // past twice the look angle.
    return engine::Mathf::Clamp01(std::fabs(1.0f - bendAngle / lookAngle));
}

float RaceAIRules::AimedSpeed(float minSpeed, float maxSpeed, float speedLimit, float bendFactor) {
    const float u = minSpeed + (speedLimit - minSpeed) * bendFactor;
    // Written as min/max so that a MinSpeed above MaxSpeed gives MaxSpeed rather than undefined order.
    return std::min(std::max(u, minSpeed), maxSpeed);
}

float RaceAIRules::BehindCarSpeed(float aimed, float aheadSpeed, float aggressiveness, float distance,
                                  float obstacleHitDistance) {
    const float w = aheadSpeed;
    const float p = w + (aimed - w) * engine::Mathf::Clamp01(aggressiveness);
    const float k = obstacleHitDistance > 0.0f ? engine::Mathf::Clamp01((distance - 2.0f) / obstacleHitDistance)
                                               : 1.0f;
    // Aim 20, car ahead 10, aggressiveness 0.5, hit distance 10 and gap 7 give p = 15, k = 0.5 and
    // a result of 17.5. The min keeps a faster car ahead from pulling the speed above the aim.
    return std::min(aimed, p + (aimed - p) * k);
}

float RaceAIRules::Pedal(float target, float speed) {
    if (speed <= 0.0f)
        return target > 0.0f ? 1.0f : 0.0f;
    // At speed 10, a target of 15 gives 0.5, 20 or more gives full throttle, and 0 gives full
    // brake.
    return std::clamp(target / speed - 1.0f, -1.0f, 1.0f);
}

float RaceAIRules::OffsetTarget(const Hits& h, float current, float zoneLeft, float zoneRight,
                                float offsetToTargetPoint, bool coin) {
    const float R = zoneRight, L = zoneLeft;
    if (h.left && h.right) {
        // The car steps away from the nearer corner hit; equal distances go left.
        if (offsetToTargetPoint != 0.0f)
            return h.leftDistance < h.rightDistance ? R : -L;
        return coin ? R : -L;
    }
    if (h.left)
        return R;
    if (h.right)
        return -L;
    if (h.centre)
        return current > 0.0f ? R : -L;
    // Nothing ahead: back to the line once the side it would cross is clear.
    if ((current > 0.0f && !h.rearLeft) || (current < 0.0f && !h.rearRight))
        return 0.0f;
    return current;
}

float RaceAIRules::OffsetGain(bool hasAheadBody, float distanceToAhead, float obstacleHitDistance) {
    if (!hasAheadBody)
        return 0.2f;
    return obstacleHitDistance > 0.0f ? 1.0f - distanceToAhead / obstacleHitDistance : 0.0f;
}

float RaceAIRules::MoveOffset(float current, float target, float maxStep, float zoneLeft, float zoneRight) {
    const float moved = engine::Mathf::MoveTowards(current, target, maxStep);
    // The max keeps the upper bound from falling below the lower one, which std::clamp requires. A
    // zone that narrows pulls the offset in at once, even by more than maxStep.
    return std::clamp(moved, -zoneLeft, std::max(-zoneLeft, zoneRight));
}

}  // namespace curbside
