#pragma once
#include <cstdint>

#include "engine/core/RandomStream.h"

namespace engine {

// The game's shared random numbers. One global stream; the application seeds it from --seed so a run
// can be repeated exactly. Code that needs its own sequence holds a RandomStream instead.
class Random {
public:
    static void InitState(std::uint64_t seed) { global().SetSeed(seed); }
    static std::uint64_t seed() { return global().seed(); }
    // Uniform in [0, 1], both ends included.
    static float value() { return global().value(); }
    // Floats: both ends included. Integers: the upper end excluded.
    static float Range(float a, float b) { return global().Range(a, b); }
    static int Range(int a, int b) { return global().Range(a, b); }

    static RandomStream& global();
};

}  // namespace engine
