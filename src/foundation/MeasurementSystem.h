#pragma once
#include <cstdint>

#include "engine/core/Reflection.h"

namespace curbside {

// Unit system of the speeds shown to the player.
enum class MeasurementSystem : std::int32_t {
    KM = 0,
    Mile = 1,
};
ENGINE_ENUM_NAMES(MeasurementSystem, KM, Mile)

}  // namespace curbside
