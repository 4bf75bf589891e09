/*
 * Checks the dashboard's display arithmetic through static functions, without starting an engine
 * or building a scene. Revs, health, speed and frame time go in, and the value to show comes out.
 * The smoothing and fading functions keep no state: they take the previous value as an argument,
 * so a run of frames is played by feeding each result back in.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/hud/DashboardRules.h"

namespace curbside {
namespace {

using R = DashboardRules;

// The margins are exclusive at their far end: 299 below the cut-off is still High and 300 is
// Medium, 1499 is Medium and 1500 is Low. Revs above the cut-off, a negative margin, stay High.
TEST(DashboardRules, RpmStateFollowsTheMarginsBelowTheCutOff) {
    struct Case {
        float below;
        RpmState state;
    } cases[] = {{-50, RpmState::High}, {0, RpmState::High},      {299, RpmState::High},
                 {300, RpmState::Medium}, {1499, RpmState::Medium}, {1500, RpmState::Low},
                 {5000, RpmState::Low}};
    for (const Case& c : cases)
        EXPECT_EQ(R::RpmStateFor(7300.0f - c.below, 7300.0f), c.state) << c.below << " rpm below the cut-off";
}

TEST(DashboardRules, GearTextShowsLettersForReverseAndNeutral) {
    struct Case {
        int gear;
        const char* text;
    } cases[] = {{-1, "R"}, {-2, "R"}, {0, "N"}, {1, "1"}, {6, "6"}, {12, "12"}};
    for (const Case& c : cases) {
        char buf[16];
        // GearText fills the caller's buffer and returns the length. The string is built from that
        // count, so the test does not depend on a terminating zero.
        const int n = R::GearText(c.gear, buf);
        EXPECT_EQ(std::string(buf, n), c.text) << c.gear;
    }
    EXPECT_EQ(R::ShownGear(true, 3), 0) << "between gears the dashboard shows neutral";
    EXPECT_EQ(R::ShownGear(false, 3), 3);
}

TEST(DashboardRules, SpeedRoundsHalvesToEvenAndUnitsFollowTheMeasurementSystem) {
    EXPECT_EQ(R::ShownSpeed(12.5f), 12);
    EXPECT_EQ(R::ShownSpeed(13.5f), 14);
    EXPECT_EQ(R::ShownSpeed(13.49f), 13);
    EXPECT_EQ(R::ShownSpeed(0.4f), 0);
    EXPECT_EQ(R::UnitText(MeasurementSystem::KM), "kmh");
    EXPECT_EQ(R::UnitText(MeasurementSystem::Mile), "mph");
}

// Scale also runs downwards: from 120 to -120, half-way is 0. Fractions outside 0 to 1 stop at the
// nearer end.
TEST(DashboardRules, GaugesScaleBetweenTheirEndsAndStopThere) {
    EXPECT_FLOAT_EQ(R::Scale(120, -120, 0), 120);
    EXPECT_FLOAT_EQ(R::Scale(120, -120, 0.5f), 0);
    EXPECT_FLOAT_EQ(R::Scale(120, -120, 1.4f), -120) << "an over-revving engine pins the needle";
    EXPECT_FLOAT_EQ(R::Scale(30, 240, -0.2f), 30);
    EXPECT_FLOAT_EQ(R::Fraction(10, 0), 0) << "no full scale reads as empty, not NaN";
    EXPECT_FLOAT_EQ(R::Fraction(1.5f, 3), 0.5f);
    EXPECT_FLOAT_EQ(R::Fraction(4, 3), 1);
}

TEST(DashboardRules, TachometerFollowsTheRevsAtFifteenPerSecond) {
    // 0.02 s: 30 % of the gap per frame.
    EXPECT_NEAR(R::SmoothRpmPercent(0.0f, 7000.0f, 7000.0f, 0.02f), 0.3f, 1e-6f);
    EXPECT_NEAR(R::SmoothRpmPercent(0.5f, 3500.0f, 7000.0f, 0.02f), 0.5f, 1e-6f);
    // A long frame lands on the target instead of overshooting.
    EXPECT_FLOAT_EQ(R::SmoothRpmPercent(0.2f, 7000.0f, 7000.0f, 0.5f), 1.0f);
    // With a maximum of 0 the target is 0, so the needle sinks by 30 % of its gap, from 0.4 to
    // 0.28, instead of dividing by zero.
    EXPECT_FLOAT_EQ(R::SmoothRpmPercent(0.4f, 7000.0f, 0.0f, 0.02f), 0.4f * 0.7f);
}

// The full and dead colours apply at 1 and above and at 0 and below. Just inside those ends the
// blend of high and low takes over, so 0.999 is almost pure yellow and not white.
TEST(DashboardRules, PartColourUsesItsOwnColoursAtTheEndsAndBlendsBetween) {
    const engine::Color full{1, 1, 1, 1}, high{1, 1, 0, 1}, low{1, 0, 0, 1}, dead{0, 0, 0, 1};
    struct Case {
        float health;
        engine::Color want;
    } cases[] = {{1.0f, full},
                 {1.2f, full},
                 {0.999f, {1, 0.999f, 0, 1}},
                 {0.5f, {1, 0.5f, 0, 1}},
                 {0.001f, {1, 0.001f, 0, 1}},
                 {0.0f, dead},
                 {-0.3f, dead}};
    for (const Case& c : cases) {
        const engine::Color got = R::PartColor(c.health, full, high, low, dead);
        EXPECT_NEAR(got.r, c.want.r, 1e-5f) << c.health;
        EXPECT_NEAR(got.g, c.want.g, 1e-5f) << c.health;
        EXPECT_NEAR(got.b, c.want.b, 1e-5f) << c.health;
        EXPECT_NEAR(got.a, c.want.a, 1e-5f) << c.health;
    }
}

TEST(DashboardRules, WarningIconsLightAtOnceAndFadeOutInATenthOfASecond) {
    EXPECT_FLOAT_EQ(R::IconAlpha(true, 0.0f, 0.02f), 1.0f);
    float a = 1.0f;
    // Five steps of 0.2 may leave a rounding remainder, hence the small limit instead of an exact
    // zero.
    for (int frame = 0; frame < 5; ++frame) a = R::IconAlpha(false, a, 0.02f);
    EXPECT_LT(a, 1e-6f) << "out within 0.1 s";
    EXPECT_NEAR(R::IconAlpha(false, 1.0f, 0.02f), 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(R::IconAlpha(false, 0.05f, 0.02f), 0.0f) << "lands on 0, never below";
    EXPECT_TRUE(R::TcsWorking(0.5f, 0.8f));
    EXPECT_FALSE(R::TcsWorking(0.0f, 0.8f)) << "a car without traction control never shows it";
    EXPECT_FALSE(R::TcsWorking(0.5f, 1.0f));
}

TEST(DashboardRules, FrameRateCountsRealSecondsAndStandsStillWithoutGameTime) {
    // The elapsed time is game time and is divided by the time scale: 0.3 s at half speed is 0.6
    // real seconds, and 30 frames in it make 50 per second.
    EXPECT_EQ(R::ShownFps(1.0f, 15, 0.3f), 50);
    EXPECT_EQ(R::ShownFps(0.5f, 30, 0.3f), 50) << "half-speed game time: frames per real second";
    EXPECT_EQ(R::ShownFps(1.0f, 0, 0.0f), 0);
}

}  // namespace
}  // namespace curbside
