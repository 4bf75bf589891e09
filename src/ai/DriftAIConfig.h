#pragma once
#include "engine/core/Reflection.h"

namespace curbside {

// How a drift driver watches the road ahead: one ray along the mean of its heading and its direction
// of motion, so a car sliding sideways still looks where it is going. Plain data, held by value in a
// drift AI settings asset.
struct DriftAIConfig {
    float ObstacleHitDistance =
        15.0f;  ///< m, length of the look-ahead ray; beyond it a car ahead no longer matters
    float HitPointHeight = 0.5f;  ///< m, height of the ray origin in the car's frame
    float HitDellayTime = 0.5f;   ///< s between ray casts

    ENGINE_FIELDS(ObstacleHitDistance, HitPointHeight, HitDellayTime)
};

}  // namespace curbside
