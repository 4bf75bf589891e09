// The race driver's formulas: aimed speed by bend angle, the limit behind a car, the pedals, and
// which way and how fast it steps out of the line.
#include <gtest/gtest.h>

#include "src/ai/RaceAIRules.h"

namespace curbside {
namespace {

TEST(RaceAIRules, AimedSpeedFallsToMinSpeedAtTheLookAngleAndRisesBeyondIt) {
    struct Case {
        float angle, expected;
    };
    // MinSpeed 6, limit 30, MaxSpeed 80, LookAngleSppedFactor 30.
    for (const Case c : {Case{0, 30}, Case{15, 18}, Case{30, 6}, Case{45, 18}, Case{60, 30}, Case{120, 30}}) {
        const float f = RaceAIRules::BendSpeedFactor(c.angle, 30.0f);
        EXPECT_NEAR(RaceAIRules::AimedSpeed(6.0f, 80.0f, 30.0f, f), c.expected, 1e-4f) << c.angle;
    }
    // Never above MaxSpeed, never below MinSpeed (a limit under MinSpeed still aims at MinSpeed).
    EXPECT_FLOAT_EQ(RaceAIRules::AimedSpeed(6.0f, 20.0f, 30.0f, 1.0f), 20.0f);
    EXPECT_FLOAT_EQ(RaceAIRules::AimedSpeed(6.0f, 80.0f, 2.0f, 1.0f), 6.0f);
}

TEST(RaceAIRules, BehindACarTheAimEasesFromItsPushedSpeedBackToTheAimOverTheRayLength) {
    struct Case {
        float distance, expected;
    };
    // Car ahead at 10 m/s, Aggressiveness 0.5, aim 30 m/s, ObstacleHitDistance 15.
    for (const Case c : {Case{0.5f, 20}, Case{2, 20}, Case{9.5f, 25}, Case{17, 30}, Case{40, 30}})
        EXPECT_NEAR(RaceAIRules::BehindCarSpeed(30.0f, 10.0f, 0.5f, c.distance, 15.0f), c.expected, 1e-4f)
            << c.distance;
    // A faster car ahead never raises the aim; aggressiveness is held to 0 … 1.
    EXPECT_FLOAT_EQ(RaceAIRules::BehindCarSpeed(30.0f, 50.0f, 0.5f, 2.0f, 15.0f), 30.0f);
    EXPECT_FLOAT_EQ(RaceAIRules::BehindCarSpeed(30.0f, 10.0f, 3.0f, 2.0f, 15.0f), 30.0f);
    EXPECT_FLOAT_EQ(RaceAIRules::BehindCarSpeed(30.0f, 10.0f, -1.0f, 2.0f, 15.0f), 10.0f);
}

TEST(RaceAIRules, PedalsBringTheSpeedTowardTheTarget) {
    EXPECT_FLOAT_EQ(RaceAIRules::Pedal(20.0f, 0.0f), 1.0f);   // standing, any target: full throttle
    EXPECT_FLOAT_EQ(RaceAIRules::Pedal(0.0f, 0.0f), 0.0f);    // standing, nowhere to go
    EXPECT_FLOAT_EQ(RaceAIRules::Pedal(15.0f, 10.0f), 0.5f);
    EXPECT_FLOAT_EQ(RaceAIRules::Pedal(10.0f, 20.0f), -0.5f);
    EXPECT_FLOAT_EQ(RaceAIRules::Pedal(0.0f, 20.0f), -1.0f);
    EXPECT_FLOAT_EQ(RaceAIRules::Pedal(100.0f, 20.0f), 1.0f);
}

TEST(RaceAIRules, TheOffsetStepsAwayFromTheSideThatHitsAndBackWhenTheFlankIsClear) {
    using H = RaceAIRules::Hits;
    struct Case {
        const char* what;
        H hits;
        float current, expected;
    };
    const float L = 3.0f, R = 4.0f;
    const Case cases[] = {
        {"left corner only", H{.left = true, .leftDistance = 5}, 0.0f, R},
        {"right corner only", H{.right = true, .rightDistance = 5}, 0.0f, -L},
        {"both, left nearer", H{.left = true, .right = true, .leftDistance = 4, .rightDistance = 6}, 0.0f, R},
        {"both, right nearer", H{.left = true, .right = true, .leftDistance = 6, .rightDistance = 4}, 0.0f, -L},
        {"centre, already right", H{.centre = true}, 1.0f, R},
        {"centre, on the line", H{.centre = true}, 0.0f, -L},
        {"clear, right and left flank free", H{}, 2.0f, 0.0f},
        {"clear, right but a car on the left flank", H{.rearLeft = true}, 2.0f, 2.0f},
        {"clear, left and right flank free", H{}, -2.0f, 0.0f},
        {"clear, left but a car on the right flank", H{.rearRight = true}, -2.0f, -2.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(RaceAIRules::OffsetTarget(c.hits, c.current, L, R, 5.0f, false), c.expected) << c.what;
    // With the target on the progress point itself a coin decides between the sides.
    const H both{.left = true, .right = true, .leftDistance = 4, .rightDistance = 6};
    EXPECT_FLOAT_EQ(RaceAIRules::OffsetTarget(both, 0.0f, L, R, 0.0f, true), R);
    EXPECT_FLOAT_EQ(RaceAIRules::OffsetTarget(both, 0.0f, L, R, 0.0f, false), -L);
}

TEST(RaceAIRules, TheSidewaysStepIsFasterCloseToTheCarAheadAndStaysInsideTheZones) {
    EXPECT_FLOAT_EQ(RaceAIRules::OffsetGain(false, 3.0f, 15.0f), 0.2f);  // a hit without a body
    EXPECT_FLOAT_EQ(RaceAIRules::OffsetGain(true, 15.0f, 15.0f), 0.0f);  // at the ray's end: no move
    EXPECT_FLOAT_EQ(RaceAIRules::OffsetGain(true, 3.0f, 15.0f), 0.8f);
    // 0.2 × 3 m/s for one 0.02 s step, never beyond the right zone.
    EXPECT_NEAR(RaceAIRules::MoveOffset(0.0f, 4.0f, 0.02f * 3.0f * 0.2f, 3.0f, 4.0f), 0.012f, 1e-6f);
    EXPECT_FLOAT_EQ(RaceAIRules::MoveOffset(3.99f, 9.0f, 1.0f, 3.0f, 4.0f), 4.0f);
    EXPECT_FLOAT_EQ(RaceAIRules::MoveOffset(-2.9f, -9.0f, 1.0f, 3.0f, 4.0f), -3.0f);
    // A zone that narrows pulls the offset in with it.
    EXPECT_FLOAT_EQ(RaceAIRules::MoveOffset(3.5f, 3.5f, 0.0f, 1.0f, 1.0f), 1.0f);
}

}  // namespace
}  // namespace curbside
