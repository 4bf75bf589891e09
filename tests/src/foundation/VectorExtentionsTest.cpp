/*
 * Tests ZeroHeight and SuperSmoothLerp, a smoothing step towards a moving target. The step is
 * compared with its closed formula, run repeatedly against a still target, and called with no time
 * passed.
 */
#include "src/foundation/VectorExtentions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace curbside {
namespace {

using engine::Vector3;

TEST(VectorExtentions, ZeroHeightDropsOnlyY) {
    const Vector3 v = VectorExtentions::ZeroHeight({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 3.0f);
}

TEST(VectorExtentions, SuperSmoothLerpMatchesFormula) {
    const Vector3 cur{0, 0, 0}, oldT{1, 2, 3}, newT{2, 2, 5};
    const float time = 0.02f, speed = 5.0f;
    const float k = time * speed;
    const Vector3 r = VectorExtentions::SuperSmoothLerp(cur, oldT, newT, time, speed);
    for (int i = 0; i < 3; ++i) {
        // With k = 0.1, f is 10 for x, so the result is 2 - 10 + (0 - 1 + 10) * e^-0.1, about
        // 0.143.
        const float f = (newT[i] - oldT[i]) / k;
        EXPECT_NEAR(r[i], newT[i] - f + (cur[i] - oldT[i] + f) * std::exp(-k), 1e-5f) << i;
    }
}

TEST(VectorExtentions, SuperSmoothLerpConverges) {
    // A still target is reached; a long step lands on the target's extrapolated track.
    Vector3 p{10, 0, 0};
    const Vector3 target{0, 1, 0};
    // Each step has k = 0.2, so 200 steps shrink the gap by a factor of e^-40.
    for (int i = 0; i < 200; ++i) p = VectorExtentions::SuperSmoothLerp(p, target, target, 0.02f, 10.0f);
    EXPECT_NEAR((p - target).magnitude(), 0.0f, 1e-4f);
}

TEST(VectorExtentions, SuperSmoothLerpHoldsStillWhenNoTimePasses) {
    // Here k is 0 and the formula would divide by it, so the current position must come back
    // unchanged.
    const Vector3 r = VectorExtentions::SuperSmoothLerp({1, 2, 3}, {0, 0, 0}, {5, 5, 5}, 0.0f, 4.0f);
    EXPECT_EQ(r.x, 1.0f);
    EXPECT_EQ(r.y, 2.0f);
    EXPECT_EQ(r.z, 3.0f);
}

}  // namespace
}  // namespace curbside
