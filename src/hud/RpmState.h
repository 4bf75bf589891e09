#pragma once
#include <cstdint>

#include "engine/core/Reflection.h"

namespace curbside {

// How close the engine is to its rev limiter, as the dashboard colours it.
enum class RpmState : std::int32_t {
    Low = 0,
    Medium = 1,
    High = 2,
};
ENGINE_ENUM_NAMES(RpmState, Low, Medium, High)

}  // namespace curbside
