#include "src/vehicles/CarEngineRules.h"

#include <gtest/gtest.h>

#include "src/vehicles/CarAssistRules.h"

namespace curbside {
namespace {

constexpr float kDt = 0.02f;

TEST(CarEngineRulesTest, PedalsSwapOnlyInReverseWithTheAutomaticBox) {
    struct Case {
        bool hasControl, blocked, automatic;
        int gear;
        float expectAcc, expectBrake;
    };
    const Case cases[] = {
        {true, false, true, -1, 0.3f, 0.8f},   // automatic reverse: brake pedal drives
        {true, false, true, 0, 0.8f, 0.3f},    // neutral: as pressed
        {true, false, true, 2, 0.8f, 0.3f},    // forward: as pressed
        {true, false, false, -1, 0.8f, 0.3f},  // manual reverse: accelerator still drives
        {true, true, true, -1, 0.0f, 0.0f},    // blocked: nothing
        {false, false, true, 1, 0.0f, 0.0f},   // no control source: nothing
    };
    for (const Case& c : cases) {
        const CarPedals p =
            CarEngineRules::ReadPedals(c.hasControl, c.blocked, c.automatic, c.gear, 0.8f, 0.3f);
        EXPECT_FLOAT_EQ(p.acceleration, c.expectAcc) << "gear " << c.gear << " automatic " << c.automatic;
        EXPECT_FLOAT_EQ(p.brake, c.expectBrake) << "gear " << c.gear << " automatic " << c.automatic;
    }
}

TEST(CarEngineRulesTest, TargetRpmFollowsTheWheelsOrSlipsTheClutch) {
    // Wheels turning the way the gear drives them: the wheels set the engine speed.
    EXPECT_FLOAT_EQ(CarEngineRules::TargetRpm(300, 12, 2, true, false, 2000, 1), 3600);
    // Reverse rolling backward: the same, by magnitude.
    EXPECT_FLOAT_EQ(CarEngineRules::TargetRpm(-100, -10, -1, true, false, 2000, 1), 1000);
    // Standing or rolling against the gear: the clutch slips, the engine revs from where it is.
    EXPECT_FLOAT_EQ(CarEngineRules::TargetRpm(0, 12, 1, true, false, 2000, 1), 3000);
    EXPECT_FLOAT_EQ(CarEngineRules::TargetRpm(-50, 12, 1, true, false, 2000, 0.5f), 1500);
    // Neutral revs freely too.
    EXPECT_FLOAT_EQ(CarEngineRules::TargetRpm(300, 0, 0, true, false, 2000, 1), 3000);
    // The handbrake holds the wheels, so they set the speed even standing.
    EXPECT_FLOAT_EQ(CarEngineRules::TargetRpm(0, 12, 1, true, true, 2000, 1), 0);
    // No reverse gear but put in reverse: 0 (the caller bounds it to idle).
    EXPECT_FLOAT_EQ(CarEngineRules::TargetRpm(-100, -10, -1, false, false, 2000, 1), 0);
}

TEST(CarEngineRulesTest, RateIsFastOnlyWhenTheDriverAsksForMoreRevs) {
    EngineConfig e;
    EXPECT_EQ(CarEngineRules::RpmRate(e, 0.5f, 3000, 2000), e.RPMEngineToRPMWheelsFast);
    EXPECT_EQ(CarEngineRules::RpmRate(e, 0.5f, 1000, 2000), e.RPMEngineToRPMWheelsSlow);
    EXPECT_EQ(CarEngineRules::RpmRate(e, 0.1f, 3000, 2000), e.RPMEngineToRPMWheelsSlow);
    EXPECT_FLOAT_EQ(CarEngineRules::EngineLoad(3000, 2000, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(CarEngineRules::EngineLoad(2100, 2000, 1.0f), 100.0f / 300.0f);
    EXPECT_FLOAT_EQ(CarEngineRules::EngineLoad(1000, 2000, 1.0f), -1.0f);
    // The approach factor never overshoots.
    EXPECT_FLOAT_EQ(CarEngineRules::Approach(1000, 2000, 15, kDt), 1300);
    EXPECT_FLOAT_EQ(CarEngineRules::Approach(1000, 2000, 100, kDt), 2000);
}

TEST(CarEngineRulesTest, TurboSpoolsWithRevsAndDropsInGearChangesAndOffThrottle) {
    EngineConfig e;
    e.EnableTurbo = true;
    // r = 3400 / 6800 = 0.5, rate = 0.5 × 3 per second.
    EXPECT_FLOAT_EQ(CarEngineRules::TurboStep(e, 0.0f, 3400, 1.0f, false, kDt), 0.5f * 1.5f * kDt);
    // Spools slowly at low revs, fast at high: the same step at the cut-off rpm gains twice as much.
    EXPECT_FLOAT_EQ(CarEngineRules::TurboStep(e, 0.0f, 6800, 1.0f, false, kDt), 1.0f * 3.0f * kDt);
    // Off throttle or shifting: pressure falls at the decrease rate.
    EXPECT_FLOAT_EQ(CarEngineRules::TurboStep(e, 0.8f, 6000, 0.1f, false, kDt), 0.8f - 0.8f * 10 * kDt);
    EXPECT_FLOAT_EQ(CarEngineRules::TurboStep(e, 0.8f, 6000, 1.0f, true, kDt), 0.8f - 0.8f * 10 * kDt);
    // Above the target (revs dropped): falls toward it at the decrease rate.
    EXPECT_FLOAT_EQ(CarEngineRules::TurboStep(e, 0.9f, 3400, 1.0f, false, kDt), 0.9f - 0.4f * 10 * kDt);
}

TEST(CarEngineRulesTest, TorqueFactorFadesOverTheSecondHalfOfTheSpeedLimit) {
    EngineConfig e;
    e.MotorTorqueFromRpmCurve = engine::AnimationCurve::Constant(0, 10, 1.0f);
    e.SpeedLimit = 20.0f;
    struct Case {
        float speed, factor;
    };
    for (const Case c : {Case{0, 1}, Case{10, 1}, Case{15, 0.5f}, Case{20, 0}, Case{30, 0}})
        EXPECT_FLOAT_EQ(CarEngineRules::TorqueFactor(e, 3000, 0, false, 1, 0, c.speed), c.factor) << c.speed;
    e.SpeedLimit = 0.0f;
    EXPECT_FLOAT_EQ(CarEngineRules::TorqueFactor(e, 3000, 0, false, 1, 0, 100), 1.0f);
}

TEST(CarEngineRulesTest, TorqueFactorMultipliesCurveTurboBoostAndTcs) {
    EngineConfig e;
    e.MotorTorqueFromRpmCurve = engine::AnimationCurve::Linear(0, 0, 10, 1);  // 0.1 per 1000 rpm
    // The curve is read at rpm ÷ 1000.
    EXPECT_NEAR(CarEngineRules::TorqueFactor(e, 5000, 0, false, 1, 0, 0), 0.5f, 1e-5f);
    // Full turbo adds its extra fraction, boost doubles, TCS scales only when it is on.
    EXPECT_NEAR(CarEngineRules::TorqueFactor(e, 5000, 1, false, 1, 0, 0), 0.6f, 1e-5f);
    EXPECT_NEAR(CarEngineRules::TorqueFactor(e, 5000, 1, true, 1, 0, 0), 1.2f, 1e-5f);
    EXPECT_NEAR(CarEngineRules::TorqueFactor(e, 5000, 0, false, 0.5f, 1, 0), 0.25f, 1e-5f);
    EXPECT_NEAR(CarEngineRules::TorqueFactor(e, 5000, 0, false, 0.5f, 0, 0), 0.5f, 1e-5f);
}

TEST(CarEngineRulesTest, TractionControlCutsTorqueBySlip) {
    struct Case {
        float tcs, acc, slip, factor;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, 1.0f},  {1.0f, 1.0f, 1.25f, 0.5f}, {1.0f, 1.0f, 1.5f, 0.0f},
        {0.5f, 1.0f, 1.25f, 1.0f}, {0.5f, 1.0f, 1.75f, 0.0f}, {0.0f, 1.0f, 3.0f, 1.0f},  // off
        {1.0f, 0.1f, 3.0f, 1.0f},                                                        // pedal barely on
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CarAssistRules::TcsMultiplier(c.tcs, c.acc, c.slip), c.factor)
            << "tcs " << c.tcs << " slip " << c.slip;
}

// The cut follows the slip rule at once; the torque comes back at once only to 70 % of the factor
// the wheels broke loose at and climbs from there, and a released pedal starts over at full torque.
TEST(CarEngineRulesTest, TractionControlCutsAtOnceAndReappliesFromTheBreakawayShare) {
    constexpr float dt = 0.02f;
    const float step = CarAssistRules::TcsReapplyRate * dt;
    CarTcsState s;
    s = CarAssistRules::TcsStep(s, 1.0f, 1.0f, 0.5f, dt);  // gripping: full torque
    EXPECT_FLOAT_EQ(s.factor, 1.0f);
    s = CarAssistRules::TcsStep(s, 1.0f, 1.0f, 1.25f, dt);  // broke loose at full torque: the rule's cut
    EXPECT_FLOAT_EQ(s.factor, 0.5f);
    s = CarAssistRules::TcsStep(s, 1.0f, 1.0f, 3.0f, dt);  // still spinning: cut further
    EXPECT_FLOAT_EQ(s.factor, 0.0f);
    s = CarAssistRules::TcsStep(s, 1.0f, 1.0f, 0.2f, dt);  // gripping again: 70 % of full, not 0 nor 1
    EXPECT_FLOAT_EQ(s.factor, CarAssistRules::TcsReapplyShare);
    s = CarAssistRules::TcsStep(s, 1.0f, 1.0f, 0.2f, dt);
    EXPECT_FLOAT_EQ(s.factor, CarAssistRules::TcsReapplyShare + step);
    // Breaking loose again on the way up remembers the lower factor.
    const float breakaway = s.factor;
    s = CarAssistRules::TcsStep(s, 1.0f, 1.0f, 1.4f, dt);
    EXPECT_NEAR(s.factor, 0.2f, 1e-5f);
    s = CarAssistRules::TcsStep(s, 1.0f, 1.0f, 0.2f, dt);
    EXPECT_FLOAT_EQ(s.factor, CarAssistRules::TcsReapplyShare * breakaway);
    // The climb never passes what the slip allows, and ends at full torque.
    s = CarAssistRules::TcsStep(s, 1.0f, 1.0f, 1.2f, dt);
    EXPECT_LE(s.factor, 0.6f + 1e-5f);
    for (int i = 0; i < 100; ++i) s = CarAssistRules::TcsStep(s, 1.0f, 1.0f, 0.2f, dt);
    EXPECT_FLOAT_EQ(s.factor, 1.0f);
    EXPECT_FLOAT_EQ(s.breakaway, 0.0f);
    // Off, or the pedal barely pressed: full torque and nothing remembered.
    s = CarAssistRules::TcsStep(s, 1.0f, 1.0f, 3.0f, dt);
    ASSERT_LT(s.factor, 1.0f);
    s = CarAssistRules::TcsStep(s, 1.0f, 0.05f, 3.0f, dt);
    EXPECT_FLOAT_EQ(s.factor, 1.0f);
    EXPECT_FLOAT_EQ(s.breakaway, 0.0f);
    EXPECT_FLOAT_EQ(CarAssistRules::TcsStep({0.3f, 0.9f, true}, 0.0f, 1.0f, 3.0f, dt).factor, 1.0f);
}

TEST(CarEngineRulesTest, StartRampIsQuadraticToIdle) {
    EXPECT_FLOAT_EQ(CarEngineRules::StartRpm(0.25f, 0.5f, 700), 175);
    EXPECT_FLOAT_EQ(CarEngineRules::StartRpm(0.5f, 0.5f, 700), 700);
    EXPECT_FLOAT_EQ(CarEngineRules::StartRpm(0.7f, 0.5f, 700), 700);
    EXPECT_FLOAT_EQ(CarEngineRules::StartRpm(0.1f, 0.0f, 700), 0);
}

TEST(CarEngineRulesTest, BackfireWhenTheDrawDoesNotExceedTheProbability) {
    EXPECT_TRUE(CarEngineRules::BackfireFires(0.2f, 0.2f));
    EXPECT_TRUE(CarEngineRules::BackfireFires(0.2f, 0.0f));
    EXPECT_FALSE(CarEngineRules::BackfireFires(0.2f, 0.21f));
    EXPECT_FALSE(CarEngineRules::BackfireFires(0.0f, 0.01f));
    EXPECT_TRUE(CarEngineRules::BackfireFires(1.0f, 1.0f));
}

TEST(CarEngineRulesTest, BoostRunsWhileHeldAndNeverRefills) {
    // Held with boost left: boosting, spending step time.
    CarBoostState s = CarAssistRules::BoostStep(true, true, true, false, 1.0f, kDt);
    EXPECT_TRUE(s.inBoost);
    EXPECT_FLOAT_EQ(s.amount, 1.0f - kDt);
    // 0.01 s left: one step of boost, then empty and never again.
    s = CarAssistRules::BoostStep(true, true, true, false, 0.01f, kDt);
    EXPECT_TRUE(s.inBoost);
    EXPECT_FLOAT_EQ(s.amount, 0.0f);
    s = CarAssistRules::BoostStep(true, true, true, false, s.amount, kDt);
    EXPECT_FALSE(s.inBoost);
    // Blocked: off and not spent. Not held, no boost on the car, no control: off.
    s = CarAssistRules::BoostStep(true, true, true, true, 1.0f, kDt);
    EXPECT_FALSE(s.inBoost);
    EXPECT_FLOAT_EQ(s.amount, 1.0f);
    EXPECT_FALSE(CarAssistRules::BoostStep(true, true, false, false, 1.0f, kDt).inBoost);
    EXPECT_FALSE(CarAssistRules::BoostStep(false, true, true, false, 1.0f, kDt).inBoost);
    EXPECT_FALSE(CarAssistRules::BoostStep(true, false, true, false, 1.0f, kDt).inBoost);
}

}  // namespace
}  // namespace curbside
