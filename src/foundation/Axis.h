/*
 * Numbers the three coordinate axes 0 to 2 and names them for reflection.
 */
#pragma once
#include <cstdint>

#include "engine/core/Reflection.h"

namespace curbside {

enum class Axis : std::int32_t {
    X = 0,
    Y = 1,
    Z = 2,
};
ENGINE_ENUM_NAMES(Axis, X, Y, Z)

}  // namespace curbside
