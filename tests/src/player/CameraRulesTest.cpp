#include "src/player/CameraRules.h"

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"

namespace curbside {
namespace {

using engine::Vector3;

TEST(CameraRulesTest, PresetCyclingWrapsAndTheKeyEndsInThePlayerNumber) {
    EXPECT_EQ(CameraRules::NextPresetIndex(0, 3), 1);
    EXPECT_EQ(CameraRules::NextPresetIndex(1, 3), 2);
    EXPECT_EQ(CameraRules::NextPresetIndex(2, 3), 0);
    EXPECT_EQ(CameraRules::NextPresetIndex(0, 1), 0);
    EXPECT_EQ(CameraRules::CameraIndexKey(0), "CameraIndex0");
}

TEST(CameraRulesTest, HandTurnedViewIsHeldWhileDrivingThenReturns) {
    CameraPreset p;  // pitch range -15..40
    CameraRules::ViewTargets t{.yaw = 30, .pitch = 0, .timer = 0};
    // A new turn starts from the default view, and the pitch stays within the range.
    EXPECT_FALSE(CameraRules::ManualViewStep(t, true, {10, -50}, 0, 0.02f, p, 5));
    EXPECT_FLOAT_EQ(t.yaw, 10);
    EXPECT_FLOAT_EQ(t.pitch, 40);
    EXPECT_FLOAT_EQ(t.timer, 5);
    // Turning on while held adds up.
    EXPECT_FALSE(CameraRules::ManualViewStep(t, true, {15, 70}, 0, 0.02f, p, 5));
    EXPECT_FLOAT_EQ(t.yaw, 25);
    EXPECT_FLOAT_EQ(t.pitch, -15);

    // Standing still holds the view for good.
    for (int i = 0; i < 1000; ++i) ASSERT_FALSE(CameraRules::ManualViewStep(t, false, {}, 0.5f, 0.02f, p, 5));
    EXPECT_FLOAT_EQ(t.timer, 5);
    // Driving runs the hold down: 5 s at 0.02 s a frame, then the automatic view takes over.
    int frames = 0;
    while (!CameraRules::ManualViewStep(t, false, {}, 10, 0.02f, p, 5)) ++frames;
    EXPECT_NEAR(frames, 250, 1);
    EXPECT_FLOAT_EQ(t.yaw, 25);  // the automatic view decides from here on
}

TEST(CameraRulesTest, AutomaticYawTarget) {
    using In = CameraRules::AutoYawInput;
    struct Case {
        const char* what;
        float current;
        In in;
        float expected;
    } cases[] = {
        {"standing still looks ahead", 33, {.moving = false, .grounded = true, .speed = 5}, 0},
        {"airborne looks ahead", 33, {.moving = true, .grounded = false, .speed = 20}, 0},
        {"reversing looks back", 0, {.moving = true, .grounded = true, .reversing = true, .speed = 3}, 180},
        {"reversing from a right-hand seat",
         0,
         {.moving = true, .grounded = true, .reversing = true, .rightHandSeat = true, .speed = 3},
         -180},
        {"drift of 40 with 0.5",
         0,
         {.moving = true, .grounded = true, .speed = 10, .velocityAngle = 40, .rotationMultiplier = 0.5f},
         20},
        {"drift of -40 with 0.5",
         0,
         {.moving = true, .grounded = true, .speed = 10, .velocityAngle = -40, .rotationMultiplier = 0.5f},
         -20},
        {"sliding backwards is the full angle",
         0,
         {.moving = true, .grounded = true, .speed = 10, .velocityAngle = 180, .rotationMultiplier = 0.5f},
         180},
        {"135 degrees is halfway into the full angle",
         0,
         {.moving = true, .grounded = true, .speed = 10, .velocityAngle = 135, .rotationMultiplier = 0.5f},
         67.5f + 67.5f * 0.5f},
        {"crawling keeps the target",
         12,
         {.moving = true, .grounded = true, .speed = 0.8f, .velocityAngle = 40},
         12},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CameraRules::AutoYawTarget(c.current, c.in), c.expected, 1e-4f) << c.what;
}

TEST(CameraRulesTest, RigStaysUprightOnGentleSlopesAndTakesSteepGround) {
    auto normalAt = [](float degrees) { return engine::Quaternion::Euler(degrees, 0, 0) * Vector3::up(); };
    Vector3 up20 = CameraRules::BlendedUp(normalAt(20));
    EXPECT_NEAR((up20 - Vector3::up()).magnitude(), 0, 1e-5f);

    Vector3 n60 = normalAt(60);
    Vector3 up60 = CameraRules::BlendedUp(n60);
    Vector3 halfway = (Vector3::up() + n60) * 0.5f;
    EXPECT_NEAR((up60 - halfway).magnitude(), 0, 1e-4f);

    Vector3 n100 = normalAt(100);
    EXPECT_NEAR((CameraRules::BlendedUp(n100) - n100).magnitude(), 0, 1e-5f);
}

TEST(CameraRulesTest, FieldOfViewAtRestAtSpeedAndInBoost) {
    CameraPreset p;  // 60 standard, 75 boost, +30 at full speed factor
    struct Case {
        bool boost;
        float acceleration, speed, expected;
    } cases[] = {
        {false, 0, 0, 60},      {false, 1, 30, 69},  // 60 + 0.3 x 30
        {true, 1, 150, 105},                         // 75 + 30, the speed factor stops at 1
        {true, 0.5f, 0, 67.5f},                      // half the pedal, half the boost widening
        {true, 3, 0, 75},                            // pedal beyond 1 does not widen further
        {false, 1, 100, 90},                         // boost widening only while boosting
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CameraRules::TargetFieldOfView(p, c.boost, c.acceleration, c.speed), c.expected, 1e-4f)
            << "boost " << c.boost << " acceleration " << c.acceleration << " speed " << c.speed;
}

TEST(CameraRulesTest, GForceMovesTheCameraBackWhileSpeedingUpAndInWhileBraking) {
    CameraPreset p;
    p.AccelerationGForceMultiplier = 20;
    p.BrakeGForceMultiplier = 10;
    // The holder's z goes down by the offset: positive (falls back) when speeding up.
    EXPECT_FLOAT_EQ(CameraRules::GForceOffset(0.1f, p), 2.0f);
    EXPECT_FLOAT_EQ(CameraRules::GForceOffset(-0.1f, p), -1.0f);
    EXPECT_FLOAT_EQ(CameraRules::GForceOffset(0.0f, p), 0.0f);

    // The speed change is smoothed per step, so a single jolt moves it only a little.
    float smoothed = 0;
    smoothed = CameraRules::SmoothSpeedDelta(smoothed, 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(smoothed, 0.01f);
    EXPECT_FLOAT_EQ(CameraRules::SmoothSpeedDelta(0.5f, 1.0f, 3.0f), 1.0f);  // factor limited to 1
}

TEST(CameraRulesTest, PullInKeepsTheMarginTowardsTheRoot) {
    Vector3 root{0, 1, 0};
    Vector3 hit{0, 1, -4};
    Vector3 placed = CameraRules::PullInFront(hit, root, 0.1f);
    EXPECT_NEAR(placed.z, -3.9f, 1e-5f);
    EXPECT_NEAR(Vector3::Distance(placed, hit), 0.1f, 1e-5f);
    // A wall within the margin puts the camera on the root itself.
    EXPECT_EQ(CameraRules::PullInFront({0, 1, -0.05f}, root, 0.1f), root);
    EXPECT_EQ(CameraRules::PullInFront({0, 1, -0.1f}, root, 0.1f), root);
}

TEST(CameraRulesTest, FirstPersonLookBackIsLimitedAndLeansTheHead) {
    CameraPreset p;  // limit 170, lean 0.15
    p.IsFirstPerson = true;
    // From a right-hand seat the look-back target is -180: clamped to -170 and approached.
    float limited = 0;
    for (int i = 0; i < 400; ++i)
        limited = CameraRules::FirstPersonYawStep(limited, -180, p.LookingBackLimitAngle, 5, 0.02f);
    EXPECT_NEAR(limited, -170, 1e-3f);
    EXPECT_NEAR(CameraRules::HeadLean(limited, p).x, -0.15f, 1e-5f);

    // A step is the rate-limited share of the remaining turn.
    EXPECT_FLOAT_EQ(CameraRules::FirstPersonYawStep(0, 100, 170, 5, 0.02f), 10.0f);
    // A target exactly at the limit holds the current yaw.
    EXPECT_FLOAT_EQ(CameraRules::FirstPersonYawStep(42, 170, 170, 5, 0.02f), 42.0f);
    EXPECT_FLOAT_EQ(CameraRules::FirstPersonYawStep(42, -170, 170, 5, 0.02f), 42.0f);
}

TEST(CameraRulesTest, ShakeOnlyAboveTheStartSpeed) {
    CameraPreset p;  // radius 0.08, speed 1, from 15 to 60 m/s
    engine::Random::InitState(7);
    Vector3 current{0.05f, -0.03f, 0}, target{0.05f, -0.03f, 0};
    // Below the start speed the offset returns to rest, at full shake speed.
    for (int i = 0; i < 10; ++i) CameraRules::ShakeStep(current, target, 14.9f, p, 0.02f);
    EXPECT_EQ(target, Vector3::zero());
    EXPECT_EQ(current, Vector3::zero());
    EXPECT_FLOAT_EQ(CameraRules::ShakeRate(10, p), 1.0f);

    // At full shake speed and above, targets spread over the whole radius.
    float maxX = 0, maxY = 0;
    for (int i = 0; i < 3000; ++i) {
        CameraRules::ShakeStep(current, target, 80.0f, p, 0.02f);
        maxX = engine::Mathf::Max(maxX, engine::Mathf::Abs(target.x));
        maxY = engine::Mathf::Max(maxY, engine::Mathf::Abs(target.y));
        ASSERT_LE(engine::Mathf::Abs(target.x), 0.08f + 1e-6f);
        ASSERT_LE(engine::Mathf::Abs(target.y), 0.08f + 1e-6f);
        ASSERT_EQ(target.z, 0.0f);
    }
    EXPECT_GT(maxX, 0.07f);
    EXPECT_GT(maxY, 0.07f);

    // In between the shake is scaled down: halfway at 37.5 m/s.
    EXPECT_FLOAT_EQ(CameraRules::ShakeRate(37.5f, p), 0.5f);
    current = target = Vector3::zero();
    for (int i = 0; i < 2000; ++i) {
        CameraRules::ShakeStep(current, target, 37.5f, p, 0.02f);
        ASSERT_LE(engine::Mathf::Abs(target.x), 0.04f + 1e-6f);
        // Never moves more than rate x speed x dt per frame.
    }
    Vector3 before = current;
    CameraRules::ShakeStep(current, target, 37.5f, p, 0.02f);
    EXPECT_LE(Vector3::Distance(before, current), 0.5f * 1 * 0.02f + 1e-6f);
}

}  // namespace
}  // namespace curbside
