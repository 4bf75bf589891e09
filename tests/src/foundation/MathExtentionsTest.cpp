/*
 * Pins down the edge cases of the MathExtentions helpers, mostly through tables of inputs and
 * expected results. It covers wrapping into a range, clamping, rounding to int and packing a float
 * from -1 to 1 into a byte. The int and float forms of Repeat treat the upper end differently, so
 * each has its own table.
 */
#include "src/foundation/MathExtentions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace curbside {
namespace {

TEST(MathExtentions, RepeatIntIncludesBothEnds) {
    struct Case {
        int value, lo, hi, expected;
    };
    // Both ends belong to the range, so its period is hi - lo + 1. In [0, 3] that is 4: 13 - 12
    // gives 1 and -5 + 8 gives 3. In [5, 7], 4 is one below the start and wraps to 7.
    const Case cases[] = {
        {5, 0, 3, 1},  {-1, 0, 3, 3},   {3, 0, 3, 3},  {0, 0, 3, 0},       {4, 0, 3, 0},
        {-5, 0, 3, 3}, {-4, 0, 3, 0},   {13, 0, 3, 1}, {7, 5, 7, 7},       {8, 5, 7, 5},
        {4, 5, 7, 7},  {-10, -2, 2, 0}, {2, 2, 2, 2},  {1000001, 0, 9, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MathExtentions::Repeat(c.value, c.lo, c.hi), c.expected)
            << c.value << " in [" << c.lo << ", " << c.hi << "]";
    }
}

TEST(MathExtentions, RepeatFloatExcludesUpperEnd) {
    struct Case {
        float value, lo, hi, expected;
    };
    // Here the period is hi - lo, and hi itself wraps to lo: -190 + 360 gives 170, while 180
    // becomes -180.
    const Case cases[] = {
        {3.0f, 0.0f, 3.0f, 0.0f},           {-0.5f, 0.0f, 3.0f, 2.5f},
        {0.0f, 0.0f, 3.0f, 0.0f},           {6.5f, 0.0f, 3.0f, 0.5f},
        {-6.5f, 0.0f, 3.0f, 2.5f},          {370.0f, 0.0f, 360.0f, 10.0f},
        {-190.0f, -180.0f, 180.0f, 170.0f}, {180.0f, -180.0f, 180.0f, -180.0f},
        {3600010.0f, 0.0f, 360.0f, 10.0f},
    };
    for (const Case& c : cases) {
        const float r = MathExtentions::Repeat(c.value, c.lo, c.hi);
        EXPECT_NEAR(r, c.expected, 1e-4f) << c.value << " in [" << c.lo << ", " << c.hi << ")";
        // The tolerance above would accept a result equal to hi or slightly below lo, so both
        // bounds are checked exactly as well.
        EXPECT_GE(r, c.lo);
        EXPECT_LT(r, c.hi);
    }
}

// Ranges with nothing to wrap into, and infinite values, would step forever; they must return.
TEST(MathExtentions, RepeatTerminatesOnDegenerateInput) {
    // Inverted and empty ranges answer their lower bound, and so does an infinite value.
    EXPECT_EQ(MathExtentions::Repeat(5, 3, 2), 3);
    EXPECT_EQ(MathExtentions::Repeat(5, 4, 2), 4);
    EXPECT_EQ(MathExtentions::Repeat(1.0f, 2.0f, 2.0f), 2.0f);
    EXPECT_EQ(MathExtentions::Repeat(std::numeric_limits<float>::infinity(), 0.0f, 1.0f), 0.0f);
    // NaN passes through. It compares unequal even to itself, so EXPECT_EQ could not test it.
    EXPECT_TRUE(std::isnan(MathExtentions::Repeat(std::nanf(""), 0.0f, 1.0f)));
    // This range holds 2^32 values, a count that overflows int if it is computed as hi - lo + 1 in
    // that type.
    EXPECT_EQ(MathExtentions::Repeat(std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()),
              std::numeric_limits<int>::max());
    EXPECT_EQ(MathExtentions::Repeat(std::numeric_limits<int>::min(), 0, 9), 2);  // -2147483648 = 8 mod 10
}

TEST(MathExtentions, ClampFamily) {
    EXPECT_EQ(MathExtentions::Clamp(-0.5f), 0.0f);
    EXPECT_EQ(MathExtentions::Clamp(1.5f), 1.0f);
    EXPECT_EQ(MathExtentions::Clamp(0.25f), 0.25f);
    EXPECT_EQ(MathExtentions::Clamp(5.0f, 1.0f, 3.0f), 3.0f);
    EXPECT_EQ(MathExtentions::Clamp(-5.0f, 1.0f, 3.0f), 1.0f);
    // The lower bound is tested first, which decides an inverted range.
    EXPECT_EQ(MathExtentions::Clamp(5.0f, 3.0f, 1.0f), 1.0f);
    // 2 is below the lower bound 3 and also above the upper bound 1; the first test wins and gives
    // 3.
    EXPECT_EQ(MathExtentions::Clamp(2.0f, 3.0f, 1.0f), 3.0f);
    EXPECT_EQ(MathExtentions::AbsClamp(-0.4f), 0.4f);
    EXPECT_EQ(MathExtentions::AbsClamp(-7.0f), 1.0f);
    // The sign is dropped before the bounds apply: -7 becomes 7 and then 5. Clamping first would
    // give 0.
    EXPECT_EQ(MathExtentions::AbsClamp(-7.0f, 0.0f, 5.0f), 5.0f);
    EXPECT_EQ(MathExtentions::AbsClamp(-0.5f, 1.0f, 5.0f), 1.0f);
    EXPECT_EQ(MathExtentions::Abs(-3), 3);
    EXPECT_EQ(MathExtentions::Abs(-3.5f), 3.5f);
}

TEST(MathExtentions, ToIntRoundsTiesToEven) {
    // Halves go to the even neighbour: 0.5 and 2.5 go down, 1.5 and 3.5 go up.
    const std::pair<float, int> cases[] = {{2.5f, 2},   {3.5f, 4}, {-2.5f, -2}, {2.6f, 3},
                                           {-2.6f, -3}, {0.5f, 0}, {1.5f, 2},   {-0.4f, 0}};
    for (auto [value, expected] : cases) EXPECT_EQ(MathExtentions::ToInt(value), expected) << value;
    // Values no int can hold saturate instead of being undefined.
    EXPECT_EQ(MathExtentions::ToInt(1e20f), std::numeric_limits<int>::max());
    EXPECT_EQ(MathExtentions::ToInt(-1e20f), std::numeric_limits<int>::min());
    EXPECT_EQ(MathExtentions::ToInt(std::nanf("")), 0);
}

TEST(MathExtentions, ByteRoundTrip) {
    // The expected bytes follow 128 + value * 128, cut off to 0..255. 0.5 gives 192; 1.0 would
    // give 256, which no byte holds, so it becomes 255.
    const std::pair<float, int> cases[] = {{1.0f, 255}, {0.0f, 128}, {-1.0f, 0},  {-3.0f, 0},
                                           {3.0f, 255}, {0.5f, 192}, {-0.5f, 64}, {0.999f, 255}};
    for (auto [value, expected] : cases) EXPECT_EQ(MathExtentions::ToByte01(value), expected) << value;
    EXPECT_EQ(MathExtentions::ToFloat01(128), 0.0f);
    EXPECT_EQ(MathExtentions::ToFloat01(0), -1.0f);
    EXPECT_EQ(MathExtentions::ToFloat01(192), 0.5f);
    // The way back is (byte - 128) / 128, so 255 gives 127 / 128. A 1.0 therefore returns slightly
    // smaller, while -1, 0 and 0.5 return exactly.
    EXPECT_NEAR(MathExtentions::ToFloat01(255), 0.9921875f, 1e-7f);
}

}  // namespace
}  // namespace curbside
