#pragma once
#include <span>

namespace engine {

// Smooth 2D gradient noise. Sample returns a value in [0, 1] (0.5 on every integer lattice point),
// continuous in both arguments and the same for the same arguments on every run and machine. The
// lattice repeats every 256 units; non-finite arguments read as 0.
class PerlinNoise {
public:
    static float Sample(float x, float y);
    // Sample at (x[i], y[i]) into out[i], for the shortest of the three: the same values, with the
    // independent samples of a batch overlapping in the processor instead of waiting on each other.
    static void SampleMany(std::span<const float> x, std::span<const float> y, std::span<float> out);
};

}  // namespace engine
