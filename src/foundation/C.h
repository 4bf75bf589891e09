#pragma once

namespace curbside {

// Factors that turn a speed in m/s into the units shown to the player.
struct C {
    static constexpr float KPHMult = 3.6f;       ///< m/s -> km/h
    static constexpr float MPHMult = 2.236936f;  ///< m/s -> miles per hour
};

}  // namespace curbside
