#pragma once
#include <cstdint>

namespace curbside {

class MaskExtentions {
public:
    MaskExtentions() = delete;

    // True when the layer's bit is set; layers wrap around at 32 like a shift of a 32-bit mask does.
    static constexpr bool LayerInMask(std::int32_t mask, std::int32_t layer) {
        return ((static_cast<std::uint32_t>(mask) >> (static_cast<std::uint32_t>(layer) & 31u)) & 1u) != 0u;
    }
};

}  // namespace curbside
