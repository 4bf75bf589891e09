#pragma once
#include <cstdint>

#include "engine/core/Reflection.h"

namespace curbside {

// The surfaces a wheel can stand on. Objects that do not describe themselves count as Default.
enum class GroundType : std::int32_t {
    Default = 0,
    Asphalt = 1,
    Ground = 2,
    Sand = 3,
    Gravel = 4,
    Dirt = 5,
    Desert = 6,
};
ENGINE_ENUM_NAMES(GroundType, Default, Asphalt, Ground, Sand, Gravel, Dirt, Desert)

}  // namespace curbside
