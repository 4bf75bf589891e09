#pragma once
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/RefField.h"
#include "engine/core/Reflection.h"
#include "engine/render/ParticleSystem.h"
#include "src/foundation/GroundType.h"

namespace curbside {

// What one surface does to a wheel: how much the tyres grip and what the wheel kicks up.
struct GroundConfig {
    std::string Caption;                                              ///< label for designers
    curbside::GroundType GroundType = curbside::GroundType::Default;  ///< the surface described
    engine::Ref<engine::ParticleSystem> IdleParticles;                ///< emitted under a rolling wheel
    engine::Ref<engine::ParticleSystem> SlipParticles;                ///< emitted under a slipping wheel
    bool TemperatureDependent = false;  ///< effect intensity follows the tyre temperature
    bool SpeedDependent = false;        ///< effect intensity follows the wheel speed
    float WheelStiffness = 0.0f;        ///< stiffness of both tyre friction curves on this surface

    ENGINE_FIELDS(Caption, GroundType, IdleParticles, SlipParticles, TemperatureDependent, SpeedDependent,
                  WheelStiffness)
};

// Configs are shared, read-only and compared by identity: a wheel only re-tunes its tyres when the
// config under it changes. Null stands for "no config".
using GroundConfigPtr = std::shared_ptr<const GroundConfig>;

}  // namespace curbside
