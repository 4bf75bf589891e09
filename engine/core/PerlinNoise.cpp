#include "engine/core/PerlinNoise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// A fixed permutation of 0…255, built at compile time from a small integer hash so the noise is the
// same everywhere without shipping a table. Beside each entry sit the two components of its gradient,
// so a sample reads them instead of branching on the hash: g[2i], g[2i + 1] for entry i, so the
// gradients of entries i and i + 1 (two corners of a cell) are four floats in a row.
struct Lattice {
    std::array<std::uint8_t, 512> p{};
    std::array<float, 1024> g{};
    constexpr Lattice() {
        std::array<std::uint8_t, 256> base{};
        for (int i = 0; i < 256; ++i) base[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        std::uint32_t state = 0x9E3779B9u;
        for (int i = 255; i > 0; --i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            auto j = static_cast<std::size_t>(state % static_cast<std::uint32_t>(i + 1));
            const std::uint8_t t = base[static_cast<std::size_t>(i)];
            base[static_cast<std::size_t>(i)] = base[j];
            base[j] = t;
        }
        // Eight gradient directions: the axes and the diagonals (unnormalised), which keeps the sum of
        // the four corner contributions inside [-1, 1].
        constexpr float kGx[8] = {1, -1, 1, -1, 1, -1, 0, 0};
        constexpr float kGy[8] = {1, 1, -1, -1, 0, 0, 1, -1};
        for (std::size_t i = 0; i < 512; ++i) {
            p[i] = base[i & 255];
            g[2 * i] = kGx[p[i] & 7];
            g[2 * i + 1] = kGy[p[i] & 7];
        }
    }
};

constexpr Lattice kLattice{};

// Four samples side by side in the processor's vector registers (SSE on a PC, NEON on a phone); only
// the table reads go lane by lane. A single sample runs the same code in one lane, so Sample and
// SampleMany give the same bits.
using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));

// Arguments within this of zero split on the vector path; the floor of anything inside fits an int.
constexpr float kVectorLimit = 2147483520.0f;

// The lattice cell (wrapped to 0…255) and the position inside it of one coordinate, for arguments the
// vector path leaves out: non-finite ones read as 0, huge ones (whole numbers in a float) wrap by a
// modulo in double.
void SplitOne(float v, std::int32_t& cell, float& frac) {
    const double d = std::isfinite(v) ? static_cast<double>(v) : 0.0;
    const double f = std::floor(d);
    frac = static_cast<float>(d - f);
    double wrapped = std::fmod(f, 256.0);
    if (wrapped < 0)
        wrapped += 256.0;
    cell = static_cast<std::int32_t>(wrapped) & 255;
}

// Splits four coordinates into cells and fractions. The fraction of a float is exact in a float, so
// both paths give the same values.
[[gnu::always_inline]] inline void Split4(F4 v, I4& cell, F4& frac) {
    const I4 outside = ~((v > -kVectorLimit) & (v < kVectorLimit));  // true for NaN and infinities
    std::uint64_t halves[2];
    std::memcpy(halves, &outside, sizeof halves);
    if ((halves[0] | halves[1]) == 0) {
        I4 i = __builtin_convertvector(v, I4);     // toward zero
        i += v < __builtin_convertvector(i, F4);   // a step down for negatives: the floor
        frac = v - __builtin_convertvector(i, F4);
        cell = i & 255;
        return;
    }
    for (int l = 0; l < 4; ++l) {
        std::int32_t c;
        float f;
        SplitOne(v[l], c, f);
        cell[l] = c;
        frac[l] = f;
    }
}

#if defined(__clang__)
#define CURBSIDE_NOISE_SHUFFLE(a, b, i, j, k, l) __builtin_shufflevector(a, b, i, j, k, l)
#else
#define CURBSIDE_NOISE_SHUFFLE(a, b, i, j, k, l) __builtin_shuffle(a, b, I4{i, j, k, l})
#endif

// Rows r[0..3] to columns c0..c3 (c0 = the first float of every row, ...).
[[gnu::always_inline]] inline void Transpose4(const F4 r[4], F4& c0, F4& c1, F4& c2, F4& c3) {
    const F4 t0 = CURBSIDE_NOISE_SHUFFLE(r[0], r[1], 0, 4, 1, 5), t1 = CURBSIDE_NOISE_SHUFFLE(r[2], r[3], 0, 4, 1, 5);
    const F4 t2 = CURBSIDE_NOISE_SHUFFLE(r[0], r[1], 2, 6, 3, 7), t3 = CURBSIDE_NOISE_SHUFFLE(r[2], r[3], 2, 6, 3, 7);
    c0 = CURBSIDE_NOISE_SHUFFLE(t0, t1, 0, 1, 4, 5);
    c1 = CURBSIDE_NOISE_SHUFFLE(t0, t1, 2, 3, 6, 7);
    c2 = CURBSIDE_NOISE_SHUFFLE(t2, t3, 0, 1, 4, 5);
    c3 = CURBSIDE_NOISE_SHUFFLE(t2, t3, 2, 3, 6, 7);
}

[[gnu::always_inline]] inline F4 Fade(F4 t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

[[gnu::always_inline]] inline F4 Sample4(F4 x, F4 y) {
    I4 xi, yi;
    F4 xf, yf;
    Split4(x, xi, xf);
    Split4(y, yi, yf);
    const auto& L = kLattice;
    // Table positions of the four corners (x0, y0), (x1, y0), (x0, y1), (x1, y1) in each lane.
    std::size_t a[4], b[4];
    for (int l = 0; l < 4; ++l) {
        a[l] = static_cast<std::size_t>(L.p[static_cast<std::size_t>(xi[l])]) + static_cast<std::size_t>(yi[l]);
        b[l] = static_cast<std::size_t>(L.p[static_cast<std::size_t>(xi[l]) + 1]) + static_cast<std::size_t>(yi[l]);
    }
    // Per lane, the gradients at a and a + 1 (corners (x0, y0), (x0, y1)) in one read, and at b and
    // b + 1 (corners (x1, y0), (x1, y1)) in another; a 4 × 4 transpose turns them into lanes.
    F4 ra[4], rb[4];
    for (int l = 0; l < 4; ++l) {
        std::memcpy(&ra[l], L.g.data() + 2 * a[l], sizeof ra[l]);
        std::memcpy(&rb[l], L.g.data() + 2 * b[l], sizeof rb[l]);
    }
    F4 gxa, gya, gxc, gyc, gxb, gyb, gxd, gyd;
    Transpose4(ra, gxa, gya, gxc, gyc);
    Transpose4(rb, gxb, gyb, gxd, gyd);
    const F4 xm = xf - 1.0f, ym = yf - 1.0f;
    // Each corner's gradient dotted with the offset from that corner.
    const F4 na = gxa * xf + gya * yf;
    const F4 nb = gxb * xm + gyb * yf;
    const F4 nc = gxc * xf + gyc * ym;
    const F4 nd = gxd * xm + gyd * ym;
    const F4 u = Fade(xf), v = Fade(yf);
    const F4 n0 = na + u * (nb - na);
    const F4 n1 = nc + u * (nd - nc);
    const F4 s = 0.5f + 0.5f * (n0 + v * (n1 - n0));
    // Clamped to [0, 1] with masks, which every vector unit has.
    const I4 low = s < 0.0f, high = s > 1.0f;
    const F4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    return reinterpret_cast<F4>((reinterpret_cast<I4>(s) & ~(low | high)) | (reinterpret_cast<I4>(one) & high));
}

}  // namespace

float PerlinNoise::Sample(float x, float y) {
    return Sample4(F4{x, 0.0f, 0.0f, 0.0f}, F4{y, 0.0f, 0.0f, 0.0f})[0];
}

void PerlinNoise::SampleMany(std::span<const float> x, std::span<const float> y, std::span<float> out) {
    const std::size_t n = std::min({x.size(), y.size(), out.size()});
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        F4 vx, vy;
        std::memcpy(&vx, x.data() + i, sizeof vx);
        std::memcpy(&vy, y.data() + i, sizeof vy);
        const F4 s = Sample4(vx, vy);
        std::memcpy(out.data() + i, &s, sizeof s);
    }
    if (i < n) {
        F4 vx = {0, 0, 0, 0}, vy = {0, 0, 0, 0};
        for (std::size_t k = 0; i + k < n; ++k) {
            vx[k] = x[i + k];
            vy[k] = y[i + k];
        }
        const F4 s = Sample4(vx, vy);
        for (std::size_t k = 0; i + k < n; ++k) out[i + k] = s[k];
    }
}

}  // namespace engine
