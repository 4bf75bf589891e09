#pragma once
#include "engine/core/Reflection.h"

namespace curbside {

// How a race driver treats the cars around it and where its five short rays start. Plain data, held
// by value in a race AI settings asset.
struct RaceAIConfig {
    float Aggressiveness = 0.5f;               ///< 0 … 1, how far above the car ahead's speed it pushes
    float ObstacleHitDistance = 15.0f;         ///< m, front side rays; half for the centre ray; + car length for the rear rays
    float HitPointHeight = 0.5f;               ///< m, height of every ray origin in the car's frame
    float ChangeHorizontalOffsetSpeed = 3.0f;  ///< m/s, rate of the sideways shift
    float OffsetForMainHitPoints = 0.7f;       ///< m outside the car's width of the front corner rays
    float OffsetForMainHitDirections = 0.8f;   ///< inward slant of the front corner rays
    float OffsetForAdditionalHitPoints = 1.2f; ///< m outside the car's width of the rear rays
    float MainHitDellayTime = 0.4f;            ///< s between front ray casts
    float AdditionalHitDellayTime = 0.6f;      ///< s between rear ray casts

    ENGINE_FIELDS(Aggressiveness, ObstacleHitDistance, HitPointHeight, ChangeHorizontalOffsetSpeed,
                  OffsetForMainHitPoints, OffsetForMainHitDirections, OffsetForAdditionalHitPoints,
                  MainHitDellayTime, AdditionalHitDellayTime)
};

}  // namespace curbside
