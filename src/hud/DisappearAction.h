#pragma once
#include <cstdint>

#include "engine/core/Reflection.h"

namespace curbside {

// Which contact of a fading text's trigger volume starts the fade.
enum class DisappearAction : std::int32_t {
    EnterTrigger = 0,
    ExitTrigger = 1,
};
ENGINE_ENUM_NAMES(DisappearAction, EnterTrigger, ExitTrigger)

}  // namespace curbside
