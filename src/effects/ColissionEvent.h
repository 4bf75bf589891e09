#pragma once
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/AssetField.h"
#include "engine/core/Reflection.h"

namespace curbside {

// One impact or scrape sound: the clip for contacts with objects on the mask's layers at speeds in
// [MinMagnitudeCollision, MaxMagnitudeCollision). A maximum of "Infinity" has no upper bound.
struct ColissionEvent {
    std::shared_ptr<engine::AudioClip> Clip;
    std::int32_t CollisionMask = -1;                                          ///< layers it answers
    float MinMagnitudeCollision = 0.0f;                                       ///< m/s, included
    float MaxMagnitudeCollision = std::numeric_limits<float>::infinity();  ///< m/s, excluded

    ENGINE_FIELDS(Clip, CollisionMask, MinMagnitudeCollision, MaxMagnitudeCollision)
};

}  // namespace curbside
