#pragma once
#include "engine/math/Vector3.h"

namespace curbside {

// The pursuit driver's formulas, as small pure functions (speeds in m/s, distances in m, times in s,
// angles in degrees). PursuitAIControl walks them in order each physics step.
class PursuitAIRules {
public:
    PursuitAIRules() = delete;

    // Where the target will be: its position moved along its velocity by the two prediction times.
    static engine::Vector3 PredictedPoint(engine::Vector3 position, engine::Vector3 velocity,
                                          float offsetTime, float speedFactorTime);
    // The speed aimed for from the unsigned angle to the far predicted point: MaxSpeed straight
    // ahead, MinSpeed at `lookAngle` degrees, rising again beyond; MinSpeed while the steering point
    // lies behind the car (it is turning round).
    static float AimedSpeed(float bendAngle, float lookAngle, float minSpeed, float maxSpeed,
                            bool targetBehind);
    // Whether the target is noticed without a line of sight: within the short range.
    static bool WithinIgnoreRange(engine::Vector3 car, engine::Vector3 target, float ignoreRangeSqr);
    // Whether a line-of-sight test notices the target: it lies in front of the car (the ray's
    // direction against the car's forward axis) and the ray's first body is the target.
    static bool SeenAhead(engine::Vector3 directionToTarget, engine::Vector3 carForward,
                          bool firstHitIsTarget);
};

}  // namespace curbside
