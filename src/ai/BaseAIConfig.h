#pragma once
#include "engine/core/Reflection.h"

namespace curbside {

// What every AI driver shares: the speeds it aims for, how far ahead it looks and how it gets
// itself out of trouble. Plain data, held by value in an AI settings asset.
struct BaseAIConfig {
    float MaxSpeed = 80.0f;                   ///< m/s, the highest speed aimed for
    float MinSpeed = 6.0f;                    ///< m/s, the lowest speed aimed for (sharp bends)
    float SetSteerAngleMultiplayer = 2.0f;    ///< steering = path angle / max steer angle × this
    float OffsetToTargetPoint = 5.0f;         ///< m, look-ahead of the steering target
    float SpeedFactorToTargetPoint = 0.5f;    ///< s, extra steering look-ahead per m/s of speed
    float OffsetTurnPrediction = 11.0f;       ///< m, look-ahead of the bend-judging point
    float SpeedFactorToTurnPrediction = 0.6f; ///< s, extra bend look-ahead per m/s of speed
    float LookAngleSppedFactor = 30.0f;       ///< degrees to the bend point at which the aim drops to MinSpeed
    float ReverseWaitTime = 2.0f;             ///< s stuck before backing up
    float ReverseTime = 2.0f;                 ///< s of one back-up
    float BetweenReverseTimeForReset = 6.0f;  ///< s; stuck again this soon after a back-up resets the car

    ENGINE_FIELDS(MaxSpeed, MinSpeed, SetSteerAngleMultiplayer, OffsetToTargetPoint, SpeedFactorToTargetPoint,
                  OffsetTurnPrediction, SpeedFactorToTurnPrediction, LookAngleSppedFactor, ReverseWaitTime,
                  ReverseTime, BetweenReverseTimeForReset)
};

}  // namespace curbside
