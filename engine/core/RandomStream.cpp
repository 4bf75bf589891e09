#include "engine/core/RandomStream.h"

#include <algorithm>

namespace engine {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint32_t Rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
}  // namespace

void RandomStream::SetSeed(std::uint64_t seed) {
    seed_ = seed;
    std::uint64_t x = seed;
    std::uint64_t a = SplitMix(x), b = SplitMix(x);
    s_[0] = static_cast<std::uint32_t>(a);
    s_[1] = static_cast<std::uint32_t>(a >> 32);
    s_[2] = static_cast<std::uint32_t>(b);
    s_[3] = static_cast<std::uint32_t>(b >> 32);
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0)
        s_[0] = 1;  // the all-zero state is a fixed point
}

std::uint32_t RandomStream::NextUInt() {
    std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

float RandomStream::value() {
    // 24 random bits over 2^24 - 1 steps: every float of the grid, 0 and 1 included.
    return static_cast<float>(NextUInt() >> 8) / static_cast<float>((1u << 24) - 1u);
}

float RandomStream::Range(float a, float b) {
    float lo = std::min(a, b), hi = std::max(a, b);
    float r = lo + (hi - lo) * value();
    return std::clamp(r, lo, hi);  // rounding may step just outside for wide ranges
}

int RandomStream::Range(int a, int b) {
    if (a == b)
        return a;
    // Span up to 2^32 - 1 fits an unsigned 64-bit product; multiply-shift with rejection is unbiased.
    bool down = b < a;
    std::int64_t lo = down ? static_cast<std::int64_t>(b) + 1 : a;
    std::uint64_t span = down ? static_cast<std::uint64_t>(static_cast<std::int64_t>(a) - b)
                              : static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    std::uint64_t threshold = (0x100000000ull - span) % span;
    for (;;) {
        std::uint64_t m = static_cast<std::uint64_t>(NextUInt()) * span;
        if ((m & 0xFFFFFFFFull) >= threshold)
            return static_cast<int>(lo + static_cast<std::int64_t>(m >> 32));
    }
}

}  // namespace engine
