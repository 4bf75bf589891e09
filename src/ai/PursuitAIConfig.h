#pragma once
#include <cstdint>

#include "engine/core/Reflection.h"

namespace curbside {

// How a pursuit driver looks for its target: close by it notices it anyway, further off only when it
// is in front and nothing stands between them. Plain data, held by value in a pursuit AI settings
// asset.
struct PursuitAIConfig {
    // Layers 0, 8, 10, 11, 12, 13, 15 and 17: what can block the line of sight (or be the target).
    std::uint32_t ObstacleHitMask = 179457u;
    float HitPointHeight = 0.5f;    ///< m above the car's position, the line-of-sight ray origin
    float VisibilityArea = 150.0f;  ///< m, length of the line-of-sight ray
    float VisibilityAreaIgnoreObstacle =
        30.0f;                   ///< m, within this the target is noticed without a sight test
    float HitDellayTime = 5.0f;  ///< s between line-of-sight tests

    ENGINE_FIELDS(ObstacleHitMask, HitPointHeight, VisibilityArea, VisibilityAreaIgnoreObstacle,
                  HitDellayTime)
};

}  // namespace curbside
