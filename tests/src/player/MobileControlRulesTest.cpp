// The on-screen controls' formulas: tilt steering with its dead zone and counter-steer help, the
// steering wheel's turn and output, the virtual stick, the panel's slide and the scheme index.
#include <gtest/gtest.h>

#include <cmath>

#include "src/player/MobileControlRules.h"

namespace curbside {
namespace {

using R = MobileControlRules;

TEST(MobileControlRules, TiltBeyondTheDeadZoneGrowsToFullLockAtMaxAngle) {
    struct Case {
        float x;         // accelerometer x, units of gravity
        float expected;  // degrees
    } cases[] = {
        {0.5f, 80.0f},     // tilt 45: (45 - 5) / 45 * 90
        {-0.5f, -80.0f},
        {0.05f, 0.0f},     // tilt 4.5: inside the dead zone
        {-0.05f, 0.0f},
        {0.0f, 0.0f},
        {0.9f, 90.0f},     // tilt 81: beyond 5 + 45, clamped
        {-1.0f, -90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(R::TiltSteerAngle(c.x, 5.0f, 45.0f), c.expected, 1e-3f);
    }
}

TEST(MobileControlRules, TiltSettlesOnItsSteeringValue) {
    // x 0.5 with the defaults: 80 degrees, a target of 80 / 90 once settled.
    float h = 0.0f;
    for (int i = 0; i < 5; ++i) h = R::TiltSmoothStep(h, R::TiltSteerAngle(0.5f, 5.0f, 45.0f), 500.0f, 0.02f);
    EXPECT_NEAR(h, 0.8889f, 1e-3f);
    // A slow rate moves part of the way per frame.
    EXPECT_NEAR(R::TiltSmoothStep(0.0f, 90.0f, 10.0f, 0.02f), 0.2f, 1e-6f);
    // Counter-steer help beyond 90 degrees is clamped to full lock.
    EXPECT_NEAR(R::TiltSmoothStep(0.0f, 80.0f + 30.0f, 500.0f, 0.02f), 1.0f, 1e-6f);
}

TEST(MobileControlRules, CounterSteerHelpsOnlyAForwardSlideWithoutHandbrake) {
    struct Case {
        bool car, handBrake;
        float speed, velocityAngle;
        bool applies;
    } cases[] = {
        {true, false, 20.0f, 30.0f, true},
        {true, false, 20.0f, -30.0f, true},
        {true, true, 20.0f, 30.0f, false},    // handbrake turns are the player's own
        {true, false, 20.0f, 100.0f, false},  // sliding sideways or backwards
        {true, false, 1.0f, 30.0f, false},    // not rolling yet
        {false, false, 20.0f, 30.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::CounterSteerApplies(c.car, c.handBrake, c.speed, c.velocityAngle), c.applies)
            << c.speed << " " << c.velocityAngle << " hb " << c.handBrake;
}

TEST(MobileControlRules, TheWheelTurnsWithTheFingerAroundItsCentre) {
    // From the finger to the centre: the finger at the top of the wheel, then at its left side, is
    // a quarter turn counter-clockwise.
    const engine::Vector2 top{0.0f, -150.0f}, left{150.0f, 0.0f}, right{-150.0f, 0.0f};
    EXPECT_NEAR(R::WheelTurnDelta(top, left), 90.0f, 1e-3f);
    EXPECT_NEAR(R::WheelTurnDelta(top, right), -90.0f, 1e-3f);
    EXPECT_NEAR(R::WheelTurnDelta(top, top * 0.5f), 0.0f, 1e-3f);  // moving along the spoke turns nothing
    EXPECT_EQ(R::WheelTurnDelta({}, left), 0.0f);
    EXPECT_EQ(R::WheelTurnDelta(top, {}), 0.0f);
    // A quarter turn counter-clockwise with 180 degrees to full lock steers half left.
    EXPECT_NEAR(R::WheelHorizontal(0.0f, false, 90.0f, 180.0f), -0.5f, 1e-6f);
    EXPECT_NEAR(R::WheelHorizontal(0.0f, false, -400.0f, 180.0f), 1.0f, 1e-6f);
}

TEST(MobileControlRules, AReleasedWheelRestsOnTheFollowedDriftAndAsksForNothing) {
    const float drift = 30.0f / 90.0f;
    const float rest = R::WheelRestAngle(drift, true, 180.0f);
    EXPECT_NEAR(rest, 60.0f, 1e-4f);
    EXPECT_NEAR(R::WheelHorizontal(drift, true, rest, 180.0f), 0.0f, 1e-6f);
    EXPECT_EQ(R::WheelRestAngle(drift, false, 180.0f), 0.0f);
}

TEST(MobileControlRules, TheStickStaysWithinItsRadiusAndIgnoresItsDeadZone) {
    struct Case {
        engine::Vector2 pos, delta;
        engine::Vector2 stick, value;
    } cases[] = {
        {{0, 0}, {100, 0}, {100, 0}, {70.0f / 230.0f, 0}},
        {{0, 0}, {20, -25}, {20, -25}, {0, 0}},                           // both axes inside the dead zone
        {{0, 0}, {500, 0}, {200, 0}, {170.0f / 230.0f, 0}},               // the largest output
        {{0, 0}, {-300, 400}, {-120, 160}, {-90.0f / 230.0f, 130.0f / 230.0f}},
        {{100, 0}, {-100, 0}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const engine::Vector2 stick = R::StickMove(c.pos, c.delta, 200.0f);
        EXPECT_NEAR(stick.x, c.stick.x, 1e-3f);
        EXPECT_NEAR(stick.y, c.stick.y, 1e-3f);
        const engine::Vector2 v = R::StickValue(stick, 30.0f, 200.0f);
        EXPECT_NEAR(v.x, c.value.x, 1e-5f);
        EXPECT_NEAR(v.y, c.value.y, 1e-5f);
    }
}

TEST(MobileControlRules, ThePanelSlidesAtItsSpeedAndLandsOnTheTarget) {
    EXPECT_FLOAT_EQ(R::PanelSlideStep(-460.0f, 190.0f, 1000.0f, 0.02f), -440.0f);
    EXPECT_FLOAT_EQ(R::PanelSlideStep(185.0f, 190.0f, 1000.0f, 0.02f), 190.0f);
    EXPECT_FLOAT_EQ(R::PanelSlideStep(190.0f, -460.0f, 1000.0f, 0.02f), 170.0f);
}

TEST(MobileControlRules, SchemeIndicesWrapAndAStoredOneOutOfRangeFallsBackToTheFirst) {
    EXPECT_EQ(R::NextControlIndex(0, 3), 1);
    EXPECT_EQ(R::NextControlIndex(2, 3), 0);
    EXPECT_EQ(R::NextControlIndex(0, 0), 0);
    for (int stored : {-1, 3, 7})
        EXPECT_EQ(R::ValidControlIndex(stored, 3), 0) << stored;
    EXPECT_EQ(R::ValidControlIndex(2, 3), 2);
}

}  // namespace
}  // namespace curbside
