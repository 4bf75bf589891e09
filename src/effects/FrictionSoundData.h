#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

namespace curbside {

// One scrape sound in use: its own source, and the game time of the last contact that fed it.
struct FrictionSoundData {
    engine::Ref<engine::AudioSource> Source;
    float LastFrictionTime = 0.0f;  ///< s of game time
};

}  // namespace curbside
