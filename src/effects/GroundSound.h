#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/AssetField.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "src/foundation/GroundType.h"

namespace curbside {

// The tyre sounds of one kind of ground. The vehicle sound keeps these in its list and points at them
// from its table of grounds in use, so both see the same source and per-frame sums.
struct GroundSound {
    curbside::GroundType GroundType = curbside::GroundType::Default;  ///< the ground this entry serves
    std::shared_ptr<engine::AudioClip> IdleGroundClip;                 ///< rolling noise (loop)
    std::shared_ptr<engine::AudioClip> SlipGroundClip;                 ///< skid noise (loop)

    ENGINE_FIELDS(GroundType, IdleGroundClip, SlipGroundClip)

    // --- run time ---
    engine::Ref<engine::AudioSource> Source;  ///< the source playing this entry
    float Slip = 0.0f;                        ///< largest normalised slip on this ground this frame
    int WheelsCount = 0;                      ///< live wheels on this ground this frame
};

}  // namespace curbside
