#include "src/vehicles/CarTransmissionRules.h"

#include <gtest/gtest.h>

#include "src/vehicles/CarAssistRules.h"

namespace curbside {
namespace {

TEST(CarTransmissionRulesTest, RatioTableRunsFromReverseThroughNeutral) {
    GearboxConfig g;
    g.GearsRatio = {3.5f, 2.0f, 1.0f};
    g.MainRatio = 4.0f;
    g.ReversGearRatio = 3.0f;
    const std::vector<float> table = CarTransmissionRules::BuildRatioTable(g);
    EXPECT_EQ(table, (std::vector<float>{-12.0f, 0.0f, 14.0f, 8.0f, 4.0f}));
}

TEST(CarTransmissionRulesTest, WheelSpinningPastTheEngineGetsTorqueOfTheOtherSign) {
    // Ratio 10, engine 3000 rpm: the wheel should turn at 300 rpm with 40 rpm of slack.
    const float expected = 300.0f, margin = 40.0f;
    EXPECT_FLOAT_EQ(CarTransmissionRules::DriveWheelTorque(100, expected, margin, 200), 100);
    EXPECT_FLOAT_EQ(CarTransmissionRules::DriveWheelTorque(100, expected, margin, 339), 100);
    EXPECT_FLOAT_EQ(CarTransmissionRules::DriveWheelTorque(100, expected, margin, 340), 0);
    EXPECT_LT(CarTransmissionRules::DriveWheelTorque(100, expected, margin, 408), 0);
    EXPECT_FLOAT_EQ(CarTransmissionRules::DriveWheelTorque(100, expected, margin, 408),
                    100 * (1 - 408.0f / 340));
    // A wheel turning against the gear is not held back; neither is one in neutral.
    EXPECT_FLOAT_EQ(CarTransmissionRules::DriveWheelTorque(100, expected, margin, -900), 100);
    // In neutral the engine expects no wheel speed: whatever torque arrives is not held back.
    EXPECT_FLOAT_EQ(CarTransmissionRules::DriveWheelTorque(100, 0, 0, 900), 100);
    // Reverse: both negative, held back the same way.
    EXPECT_GT(CarTransmissionRules::DriveWheelTorque(-100, -300, margin, -408), 0);
}

TEST(CarTransmissionRulesTest, ShiftPoints) {
    EngineConfig e;  // up at 6500, 500 rpm hysteresis, idle 700
    EXPECT_TRUE(CarTransmissionRules::WantsUpShift(e, 6600, 1, 5, true, false));
    EXPECT_FALSE(CarTransmissionRules::WantsUpShift(e, 6400, 1, 5, true, false));
    EXPECT_FALSE(CarTransmissionRules::WantsUpShift(e, 6600, 1, 5, false, false));  // airborne
    EXPECT_FALSE(CarTransmissionRules::WantsUpShift(e, 6600, 1, 5, true, true));    // wheelspin
    EXPECT_FALSE(CarTransmissionRules::WantsUpShift(e, 6600, 5, 5, true, false));   // top gear
    EXPECT_FALSE(CarTransmissionRules::WantsUpShift(e, 6600, -1, 5, true, false));  // reverse
    EXPECT_TRUE(CarTransmissionRules::WantsUpShift(e, 6600, 0, 5, true, false));    // neutral to first
    // Third (ratio 8) to second (ratio 12): at 3000 rpm second would give 4500; 6500 > 5000, shift.
    EXPECT_TRUE(CarTransmissionRules::WantsDownShift(e, 3000, 3, 8, 12));
    // At 4000 rpm second would give 6000; 6500 > 6500 fails, stay.
    EXPECT_FALSE(CarTransmissionRules::WantsDownShift(e, 4000, 3, 8, 12));
    // First drops to neutral only 10 rpm under idle.
    EXPECT_FALSE(CarTransmissionRules::WantsDownShift(e, 700, 1, 14, 0));
    EXPECT_TRUE(CarTransmissionRules::WantsDownShift(e, 690, 1, 14, 0));
    EXPECT_FALSE(CarTransmissionRules::WantsDownShift(e, 100, 0, 0, -12));
}

TEST(CarTransmissionRulesTest, BrakeModeAndAbsThreshold) {
    EXPECT_FLOAT_EQ(CarAssistRules::AbsThreshold(1.0f), 1.6f);
    EXPECT_FLOAT_EQ(CarAssistRules::AbsThreshold(0.5f), 2.2f);
    struct Case {
        bool hand;
        float acc, brake, speed, abs;
        CarBrakeMode mode;
    };
    const Case cases[] = {
        {true, 0, 1, 20, 1, CarBrakeMode::HandBrake},   // handbrake wins over the foot brake
        {false, 1, 1, 4, 1, CarBrakeMode::BothPedals},  // both pedals at low speed
        {false, 1, 1, 6, 1, CarBrakeMode::AntiLock},    // both pedals, too fast: brakes win
        {false, 0, 1, 20, 1, CarBrakeMode::AntiLock},
        {false, 0, 1, 20, 0, CarBrakeMode::FootBrake},  // no ABS
        {false, 1, 0, 2, 1, CarBrakeMode::FootBrake},   // accelerating: brake 0 everywhere
    };
    for (const Case& c : cases)
        EXPECT_EQ(CarAssistRules::SelectBrakeMode(c.hand, c.acc, c.brake, c.speed, c.abs), c.mode)
            << c.hand << " " << c.acc << " " << c.brake << " " << c.speed << " " << c.abs;
}

}  // namespace
}  // namespace curbside
