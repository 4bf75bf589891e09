#pragma once
#include <cstdint>

namespace curbside {

// Unit system of the speeds shown to the player.
enum class MeasurementSystem : std::int32_t {
    KM = 0,
    Mile = 1,
};

}  // namespace curbside
