#pragma once
#include <cstdint>

#include "engine/core/Reflection.h"

namespace curbside {

// Kept for designers' notes on a car; which wheels are driven is set on each wheel.
enum class DriveType : std::int32_t {
    FWD = 0,
    RWD = 1,
    AWD = 2,
};
ENGINE_ENUM_NAMES(DriveType, FWD, RWD, AWD)

}  // namespace curbside
