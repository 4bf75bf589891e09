/*
 * Checks the noise function and the random generators. Noise must stay within 0 to 1, change
 * gently, accept infinities and NaN, and agree with a plain reference form that shares its
 * permutation. Random draws must keep to their bounds and repeat for a given seed, whether the
 * seed is set directly or through the command line, where flags are registered, parsed and then
 * applied.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/CommandLine.h"
#include "engine/core/DataFlags.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PerlinNoise.h"
#include "engine/core/Random.h"

using namespace engine;

TEST(DataNoise, RangeSmoothnessAndDeterminism) {
    float lo = 1, hi = 0;
    double maxStep = 0;
    const float step = 0.01f;
    for (int i = 0; i < 400; ++i) {
        for (int j = 0; j < 400; ++j) {
            float x = -200.0f + i * 1.013f + j * step, y = -50.0f + i * step + j * 0.731f;
            float n = PerlinNoise::Sample(x, y);
            lo = std::min(lo, n);
            hi = std::max(hi, n);
            maxStep = std::max(maxStep, static_cast<double>(std::fabs(PerlinNoise::Sample(x + step, y) - n)));
            ASSERT_EQ(n, PerlinNoise::Sample(x, y));
        }
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_LT(lo, 0.25f);  // it actually varies over most of the range
    EXPECT_GT(hi, 0.75f);
    EXPECT_LT(maxStep, 0.03);  // gradient is bounded: small moves give small changes
    // On whole coordinates the nearest corner's offset is zero and the others have no weight,
    // leaving the midpoint 0.5 + 0.5 * 0.
    EXPECT_FLOAT_EQ(PerlinNoise::Sample(3, 7), 0.5f);
}

TEST(DataNoise, AnyRealArgumentGivesAValueInRange) {
    float args[] = {0, -0.0f, 1e9f, -1e9f, 3.4e38f, -3.4e38f, INFINITY, -INFINITY, NAN, 1e-40f};
    for (float x : args)
        for (float y : args) {
            float n = PerlinNoise::Sample(x, y);
            // A NaN result fails both comparisons, so this rejects it too.
            EXPECT_TRUE(n >= 0 && n <= 1) << x << "," << y;
        }
}

namespace {

// The noise written out the plain way (hash switch, modulo wrap, library lerp), with the same
// permutation: the table-driven sample must give the same values.
float ReferenceNoise(float x, float y) {
    static const std::vector<int> p = [] {
        std::vector<int> base(256);
        for (int i = 0; i < 256; ++i) base[static_cast<std::size_t>(i)] = i;
        // A seeded xorshift drives a shuffle from the top down, swapping slot i with one in 0 to
        // i. Seed, shifts and order must match the sampled noise, or the two permutations differ.
        std::uint32_t state = 0x9E3779B9u;
        for (int i = 255; i > 0; --i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            std::swap(base[static_cast<std::size_t>(i)], base[state % static_cast<std::uint32_t>(i + 1)]);
        }
        // Doubling the table spares a wrap: the largest index used is 255 + 255 + 1 = 511.
        std::vector<int> twice(512);
        for (std::size_t i = 0; i < 512; ++i) twice[i] = base[i & 255];
        return twice;
    }();
    auto split = [](float v, int& cell, double& frac) {
        double d = std::isfinite(v) ? static_cast<double>(v) : 0.0;
        double f = std::floor(d);
        frac = d - f;
        // fmod keeps the sign, so -3.7 has floor -4 and fraction 0.3, and -4 + 256 gives cell 252.
        double w = std::fmod(f, 256.0);
        cell = static_cast<int>(w < 0 ? w + 256.0 : w) & 255;
    };
    // The low three bits pick one of eight directions, four diagonal and four along the axes.
    auto grad = [](int h, double gx, double gy) {
        switch (h & 7) {
            case 0: return gx + gy;
            case 1: return -gx + gy;
            case 2: return gx - gy;
            case 3: return -gx - gy;
            case 4: return gx;
            case 5: return -gx;
            case 6: return gy;
            default: return -gy;
        }
    };
    // Runs from 0 to 1 with zero slope at both ends, so neighbouring cells join without a crease.
    auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    int xi, yi;
    double xf, yf;
    split(x, xi, xf);
    split(y, yi, yf);
    auto at = [&](int i) { return p[static_cast<std::size_t>(i)]; };
    int aa = at(at(xi) + yi), ab = at(at(xi) + yi + 1), ba = at(at(xi + 1) + yi), bb = at(at(xi + 1) + yi + 1);
    // Blends along x on the lower and upper edges of the cell, then along y between the two.
    double x1 = std::lerp(grad(aa, xf, yf), grad(ba, xf - 1, yf), fade(xf));
    double x2 = std::lerp(grad(ab, xf, yf - 1), grad(bb, xf - 1, yf - 1), fade(xf));
    return std::clamp(static_cast<float>(0.5 + 0.5 * std::lerp(x1, x2, fade(yf))), 0.0f, 1.0f);
}

}  // namespace

TEST(DataNoise, MatchesThePlainFormEverywhere) {
    // Negative and positive cells, the wrap at 256, arguments beyond an int, and the dent scale (10/m
    // over a car body) all give the plain form's value.
    for (float base : {0.0f, -3.7f, 255.5f, -256.25f, 1000.3f, 3e9f, -3e9f}) {
        for (int i = 0; i < 60; ++i) {
            for (int j = 0; j < 60; ++j) {
                const float x = base + static_cast<float>(i) * 0.173f, y = -base * 0.5f + static_cast<float>(j) * 0.311f;
                ASSERT_NEAR(PerlinNoise::Sample(x, y), ReferenceNoise(x, y), 1e-6f) << x << ", " << y;
            }
        }
    }
    for (float x : {INFINITY, -INFINITY, NAN, 1e-40f, -0.0f})
        EXPECT_EQ(PerlinNoise::Sample(x, 2.5f), ReferenceNoise(x, 2.5f)) << x;
}

TEST(DataRandom, RangesAndSeeding) {
    RandomStream r(42);
    std::set<int> ints;
    for (int i = 0; i < 200000; ++i) {
        float f = r.Range(-2.0f, 3.0f);
        ASSERT_TRUE(f >= -2.0f && f <= 3.0f);
        float v = r.value();
        ASSERT_TRUE(v >= 0 && v <= 1);
        // Integer ranges exclude the upper bound, while the float range above may reach it.
        int k = r.Range(-3, 4);
        ASSERT_TRUE(k >= -3 && k < 4);
        ints.insert(k);
    }
    EXPECT_EQ(ints.size(), 7u);  // every value of [-3, 4), never 4
    EXPECT_EQ(r.Range(5, 5), 5);
    for (int i = 0; i < 1000; ++i) {
        int k = r.Range(5, 2);  // reversed: (2, 5]
        ASSERT_TRUE(k > 2 && k <= 5);
        // The span is 2^32 - 1, more than a signed 32-bit difference can hold.
        int wide = r.Range(INT32_MIN, INT32_MAX);
        ASSERT_LT(wide, INT32_MAX);
    }
    EXPECT_FLOAT_EQ(r.Range(2.0f, 2.0f), 2.0f);

    RandomStream a(7), b(7), c(8);
    int same = 0, differ = 0;
    for (int i = 0; i < 100; ++i) {
        auto x = a.NextUInt();
        same += x == b.NextUInt();
        differ += x != c.NextUInt();
    }
    EXPECT_EQ(same, 100);
    // A few chance matches between different seeds are tolerated.
    EXPECT_GT(differ, 95);

    Random::InitState(123);
    float first = Random::Range(0.0f, 100.0f);
    Random::InitState(123);
    EXPECT_EQ(Random::Range(0.0f, 100.0f), first);
    EXPECT_EQ(Random::seed(), 123u);
}

TEST(DataRandom, SeedFlagMakesRunsRepeatable) {
    CommandLine cli;
    DataFlags::Register(cli);
    ASSERT_EQ(cli.Parse(std::vector<std::string>{"--seed", "42"}), CommandLine::Result::Ok);
    ASSERT_TRUE(DataFlags::Apply(cli));
    float first = Random::value();
    // Applying again reseeds, so the next draw equals the first one.
    ASSERT_TRUE(DataFlags::Apply(cli));
    EXPECT_EQ(Random::value(), first);

    CommandLine bad;
    DataFlags::Register(bad);
    // Parsing accepts the value as text; the number check happens in Apply, which logs one error
    // and returns false.
    ASSERT_EQ(bad.Parse(std::vector<std::string>{"--seed", "x"}), CommandLine::Result::Ok);
    LogCapture log;
    EXPECT_FALSE(DataFlags::Apply(bad));
    EXPECT_EQ(log.errors().size(), 1u);
}
