/*
 * Pins down curve evaluation and key editing against hand-worked or precomputed values. Segments
 * are plain Hermite, weighted Bézier or stepped depending on the keys at their ends, and time
 * outside the keys is held at the nearest one. Adding or moving a key returns the index where it
 * ended up, or -1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/AnimationCurve.h"

using namespace engine;

namespace {
// The damage controller's default restore curve: both keys weighted on both sides.
AnimationCurve SmoothRestore() {
    // Weight times slope places the Bézier handles: the first is at (0.8, 0.8 * -0.8) = (0.8,
    // -0.64), the second at (1 - 0.7, 1 + 0.7 * 1.4) = (0.3, 1.98).
    return AnimationCurve{Keyframe(0, 0, -0.8f, -0.8f, 0.0f, 0.8f),
                          Keyframe(1, 1, -1.4f, -1.4f, 0.7f, -0.1f)};
}
}  // namespace

TEST(DataCurve, UnweightedHermiteMatchesHandComputedValue) {
    // Keys (0, 0) leaving with slope 2 and (2, 4) arriving flat. At t = 0.5, u = 0.25:
    // h10 = 0.140625, h01 = 0.15625 -> 0.140625 * 2 * 2 + 0.15625 * 4 = 1.1875.
    AnimationCurve c{Keyframe(0, 0, 0, 2), Keyframe(2, 4, 0, 0)};
    EXPECT_NEAR(c.Evaluate(0.5f), 1.1875f, 1e-5f);
    EXPECT_FLOAT_EQ(c.Evaluate(0), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 4);
}

TEST(DataCurve, ClampedOutsideKeysAndEmptyReadsZero) {
    // The slopes of 5 must not carry on past the end keys.
    AnimationCurve c{Keyframe(1, 3, 5, 5), Keyframe(2, -1, 5, 5)};
    EXPECT_FLOAT_EQ(c.Evaluate(-100), 3);
    EXPECT_FLOAT_EQ(c.Evaluate(0.999f), 3);
    EXPECT_FLOAT_EQ(c.Evaluate(2.001f), -1);
    EXPECT_FLOAT_EQ(c.Evaluate(1e30f), -1);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.5f), 0);
    EXPECT_FLOAT_EQ(AnimationCurve{Keyframe(4, 7)}.Evaluate(-3), 7);
}

TEST(DataCurve, SmoothRestoreWeightedKeys) {
    // Reference values from solving the Bézier time coordinate by bisection to full precision:
    // control points (0, 0), (0.8, -0.64), (0.3, 1.98), (1, 1).
    AnimationCurve c = SmoothRestore();
    struct Case {
        float t, expected;
    } cases[] = {{0, 0},
                 {0.1f, -0.0670474f},
                 {0.25f, -0.0996688f},
                 {0.5f, 0.3799693f},
                 {0.75f, 1.2218850f},
                 {0.9f, 1.1248374f},
                 {1, 1}};
    for (auto [t, expected] : cases) EXPECT_NEAR(c.Evaluate(t), expected, 2e-5f) << "t=" << t;
}

TEST(DataCurve, WeightsOfOneThirdEqualHermite) {
    Keyframe a(0, 1, 0, 3), b(1.5f, -2, -1, 0);
    // Handles a third of the way in make time linear in the curve parameter, so the Bézier solve
    // yields the Hermite value.
    Keyframe wa = a, wb = b;
    wa.weightedMode = wb.weightedMode = WeightedMode::Both;  // default weights are 1/3
    AnimationCurve plain{a, b}, weighted{wa, wb};
    for (float t = 0; t <= 1.5f; t += 0.05f) EXPECT_NEAR(plain.Evaluate(t), weighted.Evaluate(t), 1e-4f) << t;
}

TEST(DataCurve, ConstantLinearAndStepped) {
    AnimationCurve k = AnimationCurve::Constant(0, 1, 2.5f);
    AnimationCurve l = AnimationCurve::Linear(1, 10, 3, 20);
    for (float t = -1; t <= 4; t += 0.25f) {
        EXPECT_FLOAT_EQ(k.Evaluate(t), 2.5f);
        // The slope is (20 - 10) / (3 - 1) = 5 and the clamp stops the rise at 20.
        EXPECT_NEAR(l.Evaluate(t), 10 + 5 * std::clamp(t - 1, 0.0f, 2.0f), 1e-4f) << t;
    }
    // An infinite tangent turns the segment into a step that holds the left value until the next
    // key's time.
    AnimationCurve stepped{Keyframe(0, 1, 0, INFINITY), Keyframe(1, 5, INFINITY, 0)};
    EXPECT_FLOAT_EQ(stepped.Evaluate(0.99f), 1);
    EXPECT_FLOAT_EQ(stepped.Evaluate(1), 5);
}

TEST(DataCurve, KeyEditingKeepsKeysSorted) {
    AnimationCurve c;
    EXPECT_EQ(c.AddKey(1, 10), 0);
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(2, 20), 2);
    EXPECT_EQ(c.AddKey(1, 99), -1);  // time taken
    EXPECT_FLOAT_EQ(c[1].value, 10);

    EXPECT_EQ(c.MoveKey(0, Keyframe(3, 30)), 2);  // moved past the others
    EXPECT_FLOAT_EQ(c[0].time, 1);
    EXPECT_FLOAT_EQ(c[2].time, 3);
    EXPECT_EQ(c.MoveKey(2, Keyframe(1, 7)), 2);  // time taken: keeps its own time, takes the rest
    EXPECT_FLOAT_EQ(c[2].time, 3);
    EXPECT_FLOAT_EQ(c[2].value, 7);
    EXPECT_EQ(c.MoveKey(5, Keyframe(9, 9)), -1);

    c.RemoveKey(0);
    // An index past the end is ignored, leaving the keys at times 2 and 3.
    c.RemoveKey(10);
    ASSERT_EQ(c.length(), 2);
    EXPECT_FLOAT_EQ(c[0].time, 2);

    // Construction sorts the keys and, of two at the same time, keeps the one given first.
    AnimationCurve unsorted(std::vector<Keyframe>{Keyframe(2, 2), Keyframe(0, 0), Keyframe(2, 5)});
    ASSERT_EQ(unsorted.length(), 2);
    EXPECT_FLOAT_EQ(unsorted[1].value, 2);
}
