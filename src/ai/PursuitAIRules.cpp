/*
 * Decides where a pursuer steers, how fast it goes and whether it has noticed its target, from the
 * passed values alone.
 */
#include "src/ai/PursuitAIRules.h"

#include <algorithm>

#include "src/ai/RaceAIRules.h"

namespace curbside {

engine::Vector3 PursuitAIRules::PredictedPoint(engine::Vector3 position, engine::Vector3 velocity,
                                               float offsetTime, float speedFactorTime) {
    // The two times simply add up: at 20 m/s, 0.5 s and 0.3 s put the point 16 m ahead of the
    // target.
    return position + velocity * offsetTime + velocity * speedFactorTime;
}

float PursuitAIRules::AimedSpeed(float bendAngle, float lookAngle, float minSpeed, float maxSpeed,
                                 bool targetBehind) {
    if (targetBehind)
        return minSpeed;
    const float f = RaceAIRules::BendSpeedFactor(bendAngle, lookAngle);
    const float u = minSpeed + (maxSpeed - minSpeed) * f;
    return std::min(std::max(u, minSpeed), maxSpeed);
}

bool PursuitAIRules::WithinIgnoreRange(engine::Vector3 car, engine::Vector3 target, float ignoreRangeSqr) {
    // Comparing squares avoids a square root, so the caller must pass the range already squared.
    return (target - car).sqrMagnitude() <= ignoreRangeSqr;
}

bool PursuitAIRules::SeenAhead(engine::Vector3 directionToTarget, engine::Vector3 carForward,
                               bool firstHitIsTarget) {
    // A target exactly abeam gives 0 and is not noticed.
    return engine::Vector3::Dot(directionToTarget, carForward) > 0.0f && firstHitIsTarget;
}

}  // namespace curbside
