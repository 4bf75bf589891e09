#pragma once
#include <cstdint>

#include "engine/core/Reflection.h"

namespace curbside {

// Named layer masks kept for designers; the root settings do not point at it and no code reads it.
struct LayerSettings {
    std::int32_t ResetCarTrigger = 0;
    std::int32_t RoadMask = 0;
    std::int32_t VehicleMask = 0;

    ENGINE_FIELDS(ResetCarTrigger, RoadMask, VehicleMask)
};

}  // namespace curbside
