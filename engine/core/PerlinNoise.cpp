#include "engine/core/PerlinNoise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

// A fixed permutation of 0…255, built once from a small integer hash so the noise is the same
// everywhere without shipping a table.
struct Permutation {
    std::array<std::uint8_t, 512> p{};
    Permutation() {
        std::array<std::uint8_t, 256> base{};
        for (int i = 0; i < 256; ++i) base[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        std::uint32_t state = 0x9E3779B9u;
        for (int i = 255; i > 0; --i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            auto j = static_cast<std::size_t>(state % static_cast<std::uint32_t>(i + 1));
            std::swap(base[static_cast<std::size_t>(i)], base[j]);
        }
        for (std::size_t i = 0; i < 512; ++i) p[i] = base[i & 255];
    }
};

const Permutation& Perm() {
    static const Permutation perm;
    return perm;
}

double Fade(double t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

// Eight gradient directions: the axes and the diagonals (unnormalised), which keeps the sum of the four
// corner contributions inside [-1, 1].
double Grad(std::uint8_t hash, double x, double y) {
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}

// Splits a coordinate into its lattice cell (wrapped to 0…255) and the position inside the cell, in
// double so large arguments neither overflow an int nor lose the cell.
void Split(float v, int& cell, double& frac) {
    double d = std::isfinite(v) ? static_cast<double>(v) : 0.0;
    double f = std::floor(d);
    frac = d - f;
    double wrapped = std::fmod(f, 256.0);
    if (wrapped < 0)
        wrapped += 256.0;
    cell = static_cast<int>(wrapped) & 255;
}

}  // namespace

float PerlinNoise::Sample(float x, float y) {
    const auto& p = Perm().p;
    int xi, yi;
    double xf, yf;
    Split(x, xi, xf);
    Split(y, yi, yf);
    double u = Fade(xf), v = Fade(yf);
    auto aa = p[static_cast<std::size_t>(p[static_cast<std::size_t>(xi)] + yi)];
    auto ab = p[static_cast<std::size_t>(p[static_cast<std::size_t>(xi)] + yi + 1)];
    auto ba = p[static_cast<std::size_t>(p[static_cast<std::size_t>(xi + 1)] + yi)];
    auto bb = p[static_cast<std::size_t>(p[static_cast<std::size_t>(xi + 1)] + yi + 1)];
    double x1 = std::lerp(Grad(aa, xf, yf), Grad(ba, xf - 1, yf), u);
    double x2 = std::lerp(Grad(ab, xf, yf - 1), Grad(bb, xf - 1, yf - 1), u);
    double n = std::lerp(x1, x2, v);
    return std::clamp(static_cast<float>(0.5 + 0.5 * n), 0.0f, 1.0f);
}

}  // namespace engine
