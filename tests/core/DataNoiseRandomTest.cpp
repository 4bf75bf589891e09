#include <gtest/gtest.h>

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
    EXPECT_FLOAT_EQ(PerlinNoise::Sample(3, 7), 0.5f);
}

TEST(DataNoise, AnyRealArgumentGivesAValueInRange) {
    float args[] = {0, -0.0f, 1e9f, -1e9f, 3.4e38f, -3.4e38f, INFINITY, -INFINITY, NAN, 1e-40f};
    for (float x : args)
        for (float y : args) {
            float n = PerlinNoise::Sample(x, y);
            EXPECT_TRUE(n >= 0 && n <= 1) << x << "," << y;
        }
}

TEST(DataRandom, RangesAndSeeding) {
    RandomStream r(42);
    std::set<int> ints;
    for (int i = 0; i < 200000; ++i) {
        float f = r.Range(-2.0f, 3.0f);
        ASSERT_TRUE(f >= -2.0f && f <= 3.0f);
        float v = r.value();
        ASSERT_TRUE(v >= 0 && v <= 1);
        int k = r.Range(-3, 4);
        ASSERT_TRUE(k >= -3 && k < 4);
        ints.insert(k);
    }
    EXPECT_EQ(ints.size(), 7u);  // every value of [-3, 4), never 4
    EXPECT_EQ(r.Range(5, 5), 5);
    for (int i = 0; i < 1000; ++i) {
        int k = r.Range(5, 2);  // reversed: (2, 5]
        ASSERT_TRUE(k > 2 && k <= 5);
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
    ASSERT_TRUE(DataFlags::Apply(cli));
    EXPECT_EQ(Random::value(), first);

    CommandLine bad;
    DataFlags::Register(bad);
    ASSERT_EQ(bad.Parse(std::vector<std::string>{"--seed", "x"}), CommandLine::Result::Ok);
    LogCapture log;
    EXPECT_FALSE(DataFlags::Apply(bad));
    EXPECT_EQ(log.errors().size(), 1u);
}
