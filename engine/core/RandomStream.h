#pragma once
#include <cstdint>

namespace engine {

// A small seedable generator (xoshiro128**, seeded through splitmix64). The same seed gives the same
// sequence on every machine, which is what reproducible runs need; std::uniform_*_distribution is not
// portable across standard libraries, so the ranges are computed here.
class RandomStream {
public:
    explicit RandomStream(std::uint64_t seed = 0x5EEDu) { SetSeed(seed); }

    void SetSeed(std::uint64_t seed);
    std::uint64_t seed() const { return seed_; }

    std::uint32_t NextUInt();
    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform in [min(a, b), max(a, b)], both ends included.
    float Range(float a, float b);
    // Uniform in [a, b) when a < b; in (b, a] when b < a; a when they are equal.
    int Range(int a, int b);

private:
    std::uint64_t seed_ = 0;
    std::uint32_t s_[4] = {};
};

}  // namespace engine
