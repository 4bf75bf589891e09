/*
 * Pins down the conventions the math types share: y is up, z is forward, x is right, and angles
 * are in degrees. Rotation tests check signs, the order of Euler angles and the range they read
 * back in; the rest cover vector and scalar helpers, boxes and matrices. The tests share no state,
 * and expected values are mostly worked out by hand. Code that relies on these signs and ranges
 * would turn or mirror the wrong way if one of them changed.
 */
#include <gtest/gtest.h>

#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"

using namespace engine;

namespace {
// Compares each component on its own, so eps bounds the error per axis, not the distance between
// the points.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Rotation, PositiveYawTurnsForwardIntoRight) {
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    ExpectNear(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right());
    // Positive pitch tips the nose down, positive roll drops the right side... of up toward -x.
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::up(), Vector3::left());
}

TEST(Rotation, EulerAppliesZThenXThenY) {
    Quaternion q = Quaternion::Euler(30, 60, 45);
    // The rightmost factor acts on a vector first, so this product rolls about z, then pitches
    // about x, then yaws about y.
    Quaternion manual = Quaternion::AngleAxis(60, Vector3::up()) *
                        Quaternion::AngleAxis(30, Vector3::right()) *
                        Quaternion::AngleAxis(45, Vector3::forward());
    EXPECT_TRUE(q == manual);
}

TEST(Rotation, EulerReadsBackInZeroTo360) {
    struct Case {
        Vector3 in, out;
    } cases[] = {
        {{0, -90, 0}, {0, 270, 0}}, {{-10, 0, 0}, {350, 0, 0}}, {{10, 20, 30}, {10, 20, 30}},
        {{0, 0, -45}, {0, 0, 315}}, {{0, 360, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            // Compares around the circle, so 359.999 counts as close to 0. The 360 degree case
            // needs this, as rounding may land on either side.
            float d = Mathf::Abs(Mathf::DeltaAngle(e[i], c.out[i]));
            EXPECT_LT(d, 1e-2f) << "axis " << i << " of (" << c.in.x << "," << c.in.y << "," << c.in.z << ")";
            // DeltaAngle would accept -90 in place of 270, so the range is checked separately. The
            // upper end is excluded: a full turn reads as 0.
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
    }
}

TEST(Rotation, EulerRoundTripsOverManyAngles) {
    // Pitch stays within 80 degrees either way. At 90, yaw and roll turn about the same axis and
    // can't be told apart. The loops cover 9 * 11 * 11 = 1089 rotations.
    for (float x = -80; x <= 80; x += 20)
        for (float y = -170; y <= 170; y += 34)
            for (float z = -170; z <= 170; z += 34) {
                Quaternion q = Quaternion::Euler(x, y, z);
                Quaternion back = Quaternion::Euler(q.eulerAngles());
                // Measures the angle between the rotations instead of comparing the numbers, since
                // different Euler triples can describe the same rotation.
                EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << x << " " << y << " " << z;
            }
}

TEST(Rotation, LookRotationPointsForwardAlongTheArgument) {
    // Includes a half turn, directions that aren't unit length, and straight up, where world up
    // gives no hint about roll.
    Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {-3, 0.2f, 4}};
    for (Vector3 d : dirs) {
        Quaternion q = Quaternion::LookRotation(d);
        ExpectNear(q * Vector3::forward(), d.normalized());
        // Leaves out the straight-up direction: there the rotated up vector lies level, so its y
        // can't be above 0.
        if (Mathf::Abs(d.normalized().y) < 0.99f) {
            // Up stays in the plane of forward and world up, on the upper side.
            EXPECT_GT((q * Vector3::up()).y, 0.0f);
            EXPECT_NEAR((q * Vector3::right()).y, 0.0f, 1e-4f);
        }
    }
    EXPECT_NEAR(Quaternion::LookRotation(Vector3::right()).eulerAngles().y, 90.0f, 1e-3f);
}

TEST(Rotation, FromToAndInverse) {
    Quaternion q = Quaternion::FromToRotation(Vector3::up(), Vector3{1, 1, 0});
    ExpectNear(q * Vector3::up(), Vector3{1, 1, 0}.normalized());
    // Opposite vectors have a zero cross product and so give no turning axis. Many axes would do,
    // so only the end direction is checked.
    ExpectNear(Quaternion::FromToRotation(Vector3::forward(), Vector3::back()) * Vector3::forward(),
               Vector3::back());
    Quaternion r = Quaternion::Euler(12, 34, 56);
    ExpectNear(Quaternion::Inverse(r) * (r * Vector3{1, 2, 3}), Vector3{1, 2, 3});
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
}

TEST(Rotation, SlerpAndLerpTakeTheShortArc) {
    // The two yaws are 20 degrees apart through 0, so halfway is 0. Going the long way round would
    // give 180.
    Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 350, 0);
    EXPECT_NEAR(Mathf::DeltaAngle(Quaternion::Slerp(a, b, 0.5f).eulerAngles().y, 0.0f), 0.0f, 1e-2f);
    EXPECT_NEAR(Mathf::DeltaAngle(Quaternion::Lerp(a, b, 0.5f).eulerAngles().y, 0.0f), 0.0f, 1e-2f);
    EXPECT_TRUE(Quaternion::Slerp(a, b, 2.0f) == b);  // clamped
}

TEST(Vectors, SignedAngleTakesSignFromAxis) {
    // The sign agrees with yaw: turning from forward to right about up is positive.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::back()), 180.0f, 1e-3f);
    // A zero vector has no direction. The answer is exactly 0, not NaN from a division by its
    // length.
    EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::up()), 0.0f);
    EXPECT_TRUE(Vector3::Cross(Vector3::up(), Vector3::forward()) == Vector3::right());
}

TEST(Vectors, InterpolationAndStepping) {
    EXPECT_TRUE(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 1.5f) == Vector3(10, 0, 0));
    EXPECT_TRUE(Vector3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, 1.5f) == Vector3(15, 0, 0));
    // The target is 5 away, so a step of 1 covers a fifth of each part: 3/5 and 4/5. A step of 6
    // is longer than the way and stops on the target.
    EXPECT_TRUE(Vector3::MoveTowards({0, 0, 0}, {3, 4, 0}, 1.0f) == Vector3(0.6f, 0.8f, 0));
    EXPECT_TRUE(Vector3::MoveTowards({0, 0, 0}, {3, 4, 0}, 6.0f) == Vector3(3, 4, 0));
    EXPECT_TRUE(Vector3::ClampMagnitude({0, 10, 0}, 2) == Vector3(0, 2, 0));
    EXPECT_TRUE(Vector3::ProjectOnPlane({1, 1, 1}, Vector3::up()) == Vector3(1, 0, 1));
    // A full step would reach 1.15; the result is exactly the target, so an equality test can
    // detect arrival.
    EXPECT_EQ(Mathf::MoveTowards(0.9f, 1.0f, 0.25f), 1.0f);
    EXPECT_EQ(Mathf::Lerp(0, 10, -1), 0.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(0, 10, -1), -10.0f);
}

TEST(Scalars, AnglesRepeatAndApproximately) {
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    // 540 is one full turn plus a half. A half turn could be read either way and comes out as
    // +180, not -180.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 540), 180);
    // Negative input wraps upward into the range, unlike fmod, which would keep the sign and give
    // -1.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 360), 359);
    EXPECT_FLOAT_EQ(Mathf::Repeat(725, 360), 5);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    // Near zero the tolerance doesn't stretch to a fixed small amount: even 1e-30 counts as
    // different from 0.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

TEST(Scalars, SmoothDampConvergesWithoutOvershoot) {
    float v = 0.0f, x = 0.0f, maxX = 0.0f;
    // Runs 300 * 0.02 = 6 seconds, twenty times the smoothing time. The same v goes into each
    // call, so the speed carries over between steps.
    for (int i = 0; i < 300; ++i) {
        x = Mathf::SmoothDamp(x, 10.0f, v, 0.3f, 0.02f);
        maxX = std::max(maxX, x);
    }
    EXPECT_NEAR(x, 10.0f, 1e-3f);
    EXPECT_LE(maxX, 10.0f);
}

TEST(BoundsTest, EncapsulateAndIntersect) {
    Bounds b({0, 0, 0}, {2, 2, 2});
    // The box is given by centre and full size, so it starts from -1 to 1 on each axis. The new
    // point moves just the upper x side, to 3.
    b.Encapsulate(Vector3{3, 0, 0});
    EXPECT_TRUE(b.min() == Vector3(-1, -1, -1));
    EXPECT_TRUE(b.max() == Vector3(3, 1, 1));
    // This box spans 3 to 4 in x and shares just the face at x = 3, so touching counts as
    // intersecting. The next one starts at 4.5 and misses.
    EXPECT_TRUE(b.Intersects(Bounds({3.5f, 0, 0}, {1, 1, 1})));
    EXPECT_FALSE(b.Intersects(Bounds({5, 0, 0}, {1, 1, 1})));
    EXPECT_TRUE(b.Contains({2.9f, 0.9f, -0.9f}));
}

TEST(MatrixTest, TrsInverseAndProjection) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
    Vector3 p{0.5f, -1.0f, 2.0f};
    // The scale differs per axis, so undoing the matrix takes more than reversing the rotation and
    // the translation.
    ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-4f);
    // Scale and rotation leave the origin where it is, so what remains is the translation alone.
    ExpectNear(m.MultiplyPoint3x4(Vector3::zero()), {1, 2, 3});
    // Points straight ahead land at the centre of clip space; near maps to -1 and far to +1.
    Matrix4x4 proj = Matrix4x4::Perspective(60, 1.5f, 0.5f, 100);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, 0.5f}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, 100}).z, 1.0f, 1e-4f);
    // +x in view space stays +x on screen (left-handed view, no mirror).
    EXPECT_GT(proj.MultiplyPoint({1, 0, 10}).x, 0.0f);
    // The eye sits at z = -10 and looks along +z, so the world origin is 10 ahead. Depth in view
    // space is positive in front of the eye.
    Matrix4x4 view = Matrix4x4::View({0, 0, -10}, Quaternion::identity());
    ExpectNear(view.MultiplyPoint3x4({0, 0, 0}), {0, 0, 10});
}
