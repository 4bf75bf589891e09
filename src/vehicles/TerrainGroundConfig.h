#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Reflection.h"
#include "src/foundation/GroundType.h"

namespace curbside {

// One row of a terrain's table from painted layer to surface.
struct TerrainGroundConfig {
    std::string Caption;                                              ///< label for designers
    std::uint8_t TextureIndex = 0;                                    ///< the terrain's layer index
    curbside::GroundType GroundType = curbside::GroundType::Default;  ///< what the wheels feel on it

    ENGINE_FIELDS(Caption, TextureIndex, GroundType)
};

}  // namespace curbside
