// The drift and pursuit drivers' formulas: the drift entry on the handbrake, the aimed speeds, the
// car ahead, where a pursuer steers and when it notices its target; and the back-up and reset timing
// both share.
#include <gtest/gtest.h>

#include <algorithm>

#include "src/ai/AIStuckRules.h"
#include "src/ai/DriftAIRules.h"
#include "src/ai/PursuitAIRules.h"
#include "src/ai/RaceAIRules.h"

namespace curbside {
namespace {

using engine::Vector3;

// The table feeds DriftPedals a signed pedal demand, negative when the car is faster than its aim,
// and checks which control answers it. A bend counts as sharp by its size, not its sign, so 45 and
// -45 both pass the limit of 30 while 20 does not. The slide angle is judged with its sign
// relative to the bend: 15 into a bend of 45 is a slide, -70 is not.
TEST(DriftAIRules, InASharpBendANotYetSlidingCarTooFastPullsTheHandbrakeInsteadOfBraking) {
    struct Case {
        const char* what;
        // The demands 3.0 and -4.0 lie outside the pedal range, so those rows also prove that
        // throttle and brake are held at 1.
        float pedal, bend, velocityAngle;
        float acceleration, brake;
        bool handBrake;
    };
    // LookAngleSppedFactor 30.
    const Case cases[] = {
        {"sharp, not sliding, too fast", -0.5f, 45, 5, 0, 0, true},
        {"sharp, turning left, too fast", -0.5f, -45, 5, 0, 0, true},
        {"sharp, sliding: the foot brake", -0.5f, 45, 15, 0, 0.5f, false},
        {"sharp, a slide the other way still counts as not sliding", -0.5f, 45, -70, 0, 0, true},
        {"sharp, only a little too fast: coast", -0.05f, 45, 5, 0, 0, false},
        {"sharp, too slow: throttle", 0.4f, 45, 5, 0.4f, 0, false},
        {"sharp, standing: full throttle at most", 3.0f, 45, 0, 1, 0, false},
        {"gentle bend, too fast: the foot brake", -0.5f, 20, 5, 0, 0.5f, false},
        {"gentle bend, far too fast: full brake", -4.0f, 20, 5, 0, 1, false},
    };
    for (const Case& c : cases) {
        const DriftAIRules::Pedals p = DriftAIRules::DriftPedals(c.pedal, c.bend, 30.0f, c.velocityAngle);
        EXPECT_FLOAT_EQ(p.acceleration, c.acceleration) << c.what;
        EXPECT_FLOAT_EQ(p.brakeReverse, c.brake) << c.what;
        EXPECT_EQ(p.handBrake, c.handBrake) << c.what;
    }
}

// AimedSpeed blends from the minimum speed (6) to the maximum (80) by the bend factor and knows
// nothing of the path's limit, so the caller has to cap the result before turning it into a pedal.
TEST(DriftAIRules, TheAimComesFromTheBendAloneAndACarAheadPullsItDownWhenClose) {
    // Bend factor 1 on a straight: MaxSpeed; the path's limit caps it afterwards.
    EXPECT_FLOAT_EQ(DriftAIRules::AimedSpeed(6.0f, 80.0f, 1.0f), 80.0f);
    EXPECT_FLOAT_EQ(DriftAIRules::AimedSpeed(6.0f, 80.0f, 0.0f), 6.0f);
    // 15 degrees against a look angle of 30 gives a factor of 0.5, so 6 + 0.5 × 74 = 43.
    EXPECT_FLOAT_EQ(DriftAIRules::AimedSpeed(6.0f, 80.0f, RaceAIRules::BendSpeedFactor(15.0f, 30.0f)), 43.0f);
    // The demand is (aim − speed) / speed: (20 − 10) / 10 = 1 here, and (20 − 40) / 40 = -0.5 on
    // the next line.
    EXPECT_FLOAT_EQ(DriftAIRules::RawPedal(std::min(80.0f, 20.0f), 10.0f), 1.0f) << "limit 20 at 10 m/s";
    EXPECT_FLOAT_EQ(DriftAIRules::RawPedal(20.0f, 40.0f), -0.5f);
    // At standstill the division has no usable result, so the sign of the aim decides: full demand
    // for a positive aim, none for an aim of 0.
    EXPECT_FLOAT_EQ(DriftAIRules::RawPedal(20.0f, 0.0f), 1.0f) << "standing, any positive aim";
    EXPECT_FLOAT_EQ(DriftAIRules::RawPedal(0.0f, 0.0f), 0.0f);
    // The limit runs in a straight line from the other car's speed at distance 0 to the own aim at
    // 15 m: at 7.5 m it is 10 + 0.5 × 20 = 20. Beyond 15 m it stays at the aim.
    struct Case {
        float distance, expected;
    };
    // Car ahead at 10 m/s, aim 30 m/s, ObstacleHitDistance 15.
    for (const Case c : {Case{0, 10}, Case{7.5f, 20}, Case{15, 30}, Case{40, 30}})
        EXPECT_FLOAT_EQ(DriftAIRules::BehindCarSpeed(30.0f, 10.0f, c.distance, 15.0f), c.expected)
            << c.distance;
    EXPECT_FLOAT_EQ(DriftAIRules::BehindCarSpeed(30.0f, 50.0f, 0.0f, 15.0f), 30.0f)
        << "a faster car never raises it";
}

// The angle is taken in the xz plane over the full circle, so a point behind on the left gives
// -135 and not the 45 that a plain x / z ratio would give.
TEST(DriftAIRules, AnglesAreSignedToTheRightAndSteeringIsHeldToItsRange) {
    EXPECT_FLOAT_EQ(DriftAIRules::AngleFromForward({0, 3, 10}), 0.0f) << "height does not count";
    EXPECT_NEAR(DriftAIRules::AngleFromForward({10, 0, 10}), 45.0f, 1e-4f);
    EXPECT_NEAR(DriftAIRules::AngleFromForward({-10, 0, 10}), -45.0f, 1e-4f);
    EXPECT_NEAR(DriftAIRules::AngleFromForward({-1, 0, -1}), -135.0f, 1e-3f);
    EXPECT_FLOAT_EQ(DriftAIRules::AngleFromForward({0, 2, 0}), 0.0f) << "a point at the car";
    // Steering is angle / steer angle × factor: 7.5 / 30 × 2 = 0.5. The next case would reach -3
    // and is held at -1.
    EXPECT_FLOAT_EQ(DriftAIRules::Steer(7.5f, 30.0f, 2.0f), 0.5f);
    EXPECT_FLOAT_EQ(DriftAIRules::Steer(-45.0f, 30.0f, 2.0f), -1.0f);
    EXPECT_FLOAT_EQ(DriftAIRules::Steer(0.5f, 0.0f, 2.0f), 1.0f)
        << "a car without a steer angle does not divide by 0";
}

TEST(PursuitAIRules, TheSteeringPointLeadsTheTargetAlongItsVelocity) {
    // The lead time is the sum of the last two arguments, 5.5 s, so the point moves 20 × 5.5 = 110
    // m on from z = 100.
    const Vector3 p = PursuitAIRules::PredictedPoint({5, 0, 100}, {0, 0, 20}, 5.0f, 0.5f);
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.z, 210.0f) << "110 m ahead at 20 m/s with 5 + 0.5 s";
    const Vector3 still = PursuitAIRules::PredictedPoint({5, 0, 100}, {}, 5.0f, 0.5f);
    EXPECT_FLOAT_EQ(still.z, 100.0f);
}

// The speed falls from 30 at 0 degrees to 6 at the look angle, 15 degrees giving 6 + 0.5 × 24 =
// 18, then climbs back to 30 by 60 degrees. A target behind overrides the angle altogether.
TEST(PursuitAIRules, TheAimFallsInSharpTurnsAndIsMinSpeedWhileTheTargetIsBehind) {
    struct Case {
        float angle;
        bool behind;
        float expected;
    };
    // MinSpeed 6, MaxSpeed 30, LookAngleSppedFactor 30.
    for (const Case c : {Case{0, false, 30}, Case{15, false, 18}, Case{30, false, 6}, Case{60, false, 30},
                         Case{0, true, 6}, Case{60, true, 6}})
        EXPECT_FLOAT_EQ(PursuitAIRules::AimedSpeed(c.angle, 30.0f, 6.0f, 30.0f, c.behind), c.expected)
            << c.angle << (c.behind ? " behind" : "");
}

TEST(PursuitAIRules, ATargetIsNoticedCloseByOrAheadWhenTheRayMeetsItFirst) {
    // The range is passed squared, 900 for 30 m, and the limit itself still counts as inside; 30.1
    // m gives about 906 and falls out.
    EXPECT_TRUE(PursuitAIRules::WithinIgnoreRange({0, 0, 0}, {0, 0, -30}, 900.0f)) << "at exactly 30 m";
    EXPECT_FALSE(PursuitAIRules::WithinIgnoreRange({0, 0, 0}, {0, 0, 30.1f}, 900.0f));
    const Vector3 forward{0, 0, 1};
    EXPECT_TRUE(PursuitAIRules::SeenAhead({0.6f, 0, 0.8f}, forward, true));
    EXPECT_FALSE(PursuitAIRules::SeenAhead({0.6f, 0, 0.8f}, forward, false)) << "something else in the way";
    EXPECT_FALSE(PursuitAIRules::SeenAhead({0, 0, -1}, forward, true)) << "behind";
    // The direction must have a forward part greater than 0; exactly sideways it is 0, which is
    // not enough.
    EXPECT_FALSE(PursuitAIRules::SeenAhead({1, 0, 0}, forward, true)) << "square to the side";
}

TEST(AIStuckRules, StuckTwoSecondsBacksUpButStuckAgainSoonAfterResets) {
    // ReverseWaitTime 2, ReverseTime 2, BetweenReverseTimeForReset 6, 0.02 s steps.
    const float dt = 0.02f;
    // One timer serves both phases, counting the time stuck and then the time backing up, so it
    // has to be 0 at each change of phase.
    float timer = 0.0f, now = 10.0f, lastReverse = 0.0f;
    // Stops at the first action, as a driver would. Adding 0.5 rounds the step count, so that a
    // quotient landing just under a whole number does not lose a step.
    auto stuckFor = [&](float seconds) {
        AIStuckRules::Action a = AIStuckRules::Action::None;
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f) && a == AIStuckRules::Action::None; ++i) {
            now += dt;
            a = AIStuckRules::Step(true, dt, now, lastReverse, 2.0f, 6.0f, timer);
        }
        return a;
    };
    auto reverse = [&] {
        // Starts at 1 because the call that ends the loop is a step too, but never enters the loop
        // body.
        int steps = 1;
        while (!AIStuckRules::ReverseStep(dt, 2.0f, timer)) {
            now += dt;
            ++steps;
        }
        lastReverse = now;
        return static_cast<float>(steps) * dt;
    };
    // The 1.9 s stay in the timer, so the next 0.2 s carry it past 2 s.
    EXPECT_EQ(stuckFor(1.9f), AIStuckRules::Action::None);
    EXPECT_EQ(stuckFor(0.2f), AIStuckRules::Action::Reverse) << "after 2 s stuck";
    EXPECT_FLOAT_EQ(timer, 0.0f);
    EXPECT_NEAR(reverse(), 2.0f, 0.05f) << "a step either way";
    now += 1.0f;
    EXPECT_EQ(stuckFor(2.1f), AIStuckRules::Action::Reset) << "stuck again 3 s after the back-up";
    // No back-up followed the reset, so lastReverse still marks the first one, by now about 11 s
    // old when the car has been stuck for 2 s.
    now += 6.0f;
    EXPECT_EQ(stuckFor(2.1f), AIStuckRules::Action::Reverse) << "more than 6 s after it";
    // Moving again clears the count.
    EXPECT_EQ(stuckFor(1.5f), AIStuckRules::Action::None);
    AIStuckRules::Step(false, dt, now, lastReverse, 2.0f, 6.0f, timer);
    EXPECT_FLOAT_EQ(timer, 0.0f);
    // In the first 6 s of game time the last back-up counts as "just now": reset, not reverse.
    timer = 0.0f;
    // The action falls due near 5 s, less than 6 s after lastReverse = 0.
    now = 3.0f;
    lastReverse = 0.0f;
    EXPECT_EQ(stuckFor(2.1f), AIStuckRules::Action::Reset);
}

}  // namespace
}  // namespace curbside
