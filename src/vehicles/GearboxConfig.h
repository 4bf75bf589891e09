#pragma once
#include <vector>

#include "engine/core/Reflection.h"

namespace curbside {

// A car's gearbox as the designer tunes it. Plain data; the car keeps the current gear.
struct GearboxConfig {
    float ChangeUpGearTime = 0.3f;    ///< s without drive torque after an up-shift
    float ChangeDownGearTime = 0.2f;  ///< s without drive torque after a down-shift
    bool AutomaticGearBox = true;     ///< shifts by itself; the brake pedal selects and drives reverse
    std::vector<float> GearsRatio;    ///< forward gear ratios, first gear first (required)
    float MainRatio = 0.0f;           ///< final drive, multiplied into every gear (must be set)
    bool HasRGear = true;             ///< the car has a reverse gear
    float ReversGearRatio = 0.0f;     ///< reverse ratio as a positive number (must be set with HasRGear)

    ENGINE_FIELDS(ChangeUpGearTime, ChangeDownGearTime, AutomaticGearBox, GearsRatio, MainRatio, HasRGear,
                  ReversGearRatio)
};

}  // namespace curbside
