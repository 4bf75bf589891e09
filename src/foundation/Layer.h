#pragma once
#include <cstdint>

namespace curbside {

// One physics layer index (0..31), picked by the designer from the project's layer list.
struct Layer {
    std::int32_t value = 0;

    constexpr Layer() = default;
    constexpr Layer(std::int32_t layer) : value(layer) {}  // NOLINT: a layer is used as its index
    constexpr operator std::int32_t() const { return value; }
};

}  // namespace curbside
