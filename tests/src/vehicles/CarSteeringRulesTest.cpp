#include "src/vehicles/CarSteeringRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace curbside {
namespace {

constexpr float kDt = 0.02f;

SteerConfig TestSteer() {
    SteerConfig s;
    s.MaxSteerAngle = 30.0f;
    s.SteerLimitCurve = engine::AnimationCurve::Linear(0, 1, 40, 0.25f);
    s.SteerChangeSpeedToVelocity = engine::AnimationCurve::Constant(0, 180, 100.0f);   // deg/s
    s.SteerChangeSpeedFromVelocity = engine::AnimationCurve::Constant(0, 180, 40.0f);  // deg/s
    s.HandBrakeAngularHelpCurve = engine::AnimationCurve::Constant(-10, 10, 3.0f);
    s.DriftResistanceCurve = engine::AnimationCurve::Linear(-5, -5, 5, 5);
    return s;
}

TEST(CarSteeringRulesTest, DriftHelpWindow) {
    const SteerConfig s = TestSteer();
    EXPECT_TRUE(CarSteeringRules::DriftHelpOn(s, 10, 10, 2));
    EXPECT_TRUE(CarSteeringRules::DriftHelpOn(s, -119, 10, 1));
    EXPECT_FALSE(CarSteeringRules::DriftHelpOn(s, 0.0005f, 10, 2));  // straight
    EXPECT_FALSE(CarSteeringRules::DriftHelpOn(s, 121, 10, 2));      // spinning
    EXPECT_FALSE(CarSteeringRules::DriftHelpOn(s, 10, 1.4f, 2));     // crawling
    EXPECT_FALSE(CarSteeringRules::DriftHelpOn(s, 10, 10, 0));       // neutral
    EXPECT_FALSE(CarSteeringRules::DriftHelpOn(s, 10, 10, -1));      // reversing
    EXPECT_FLOAT_EQ(CarSteeringRules::DriftHelpBase(s, 20), 16);
    EXPECT_FLOAT_EQ(CarSteeringRules::DriftHelpBase(s, -60), -30);
}

TEST(CarSteeringRulesTest, FullSteerAtStandstillRampsAtTheToVelocityRate) {
    const SteerConfig s = TestSteer();
    CarSteerInput in;
    in.horizontal = 1.0f;
    in.dt = kDt;
    CarSteerAngles a;
    a = CarSteeringRules::SteerAngleStep(s, in, a);
    EXPECT_FLOAT_EQ(a.current, 2.0f);  // 100 deg/s × 0.02 s
    EXPECT_FLOAT_EQ(a.prev, 0.0f);
    for (int i = 0; i < 20; ++i) a = CarSteeringRules::SteerAngleStep(s, in, a);
    EXPECT_FLOAT_EQ(a.current, 30.0f);  // lands exactly on the limit
}

TEST(CarSteeringRulesTest, SpeedScalesBothTheReachAndTheRateMovingForward) {
    const SteerConfig s = TestSteer();
    CarSteerInput in;
    in.horizontal = 1.0f;
    in.dt = kDt;
    in.currentSpeed = 20.0f;  // limit factor 0.625
    in.vehicleDirection = 1;
    CarSteerAngles a = CarSteeringRules::SteerAngleStep(s, in, {});
    EXPECT_FLOAT_EQ(a.current, 0.625f * 100 * kDt);
    for (int i = 0; i < 100; ++i) a = CarSteeringRules::SteerAngleStep(s, in, a);
    EXPECT_FLOAT_EQ(a.current, 0.625f * 30);
    // Reversing at the same speed: no limit.
    in.vehicleDirection = -1;
    for (int i = 0; i < 100; ++i) a = CarSteeringRules::SteerAngleStep(s, in, a);
    EXPECT_FLOAT_EQ(a.current, 30);
}

TEST(CarSteeringRulesTest, CounterSteerFollowsTheChangeOfTheSlideGoingForwardOnly) {
    EXPECT_FLOAT_EQ(CarSteeringRules::CounterSteer(12, 9, 30, 1), 1.0f);
    EXPECT_FLOAT_EQ(CarSteeringRules::CounterSteer(-12, -9, 30, 1), -1.0f);
    EXPECT_FLOAT_EQ(CarSteeringRules::CounterSteer(12, 9, 30, -1), 0.0f);
    EXPECT_FLOAT_EQ(CarSteeringRules::CounterSteer(12, 9, 30, 0), 0.0f);
    // In the step: no input, the slide grows by 3 degrees, so the wheels turn 1 degree into it.
    SteerConfig s = TestSteer();
    s.EnableSteerLimit = false;
    CarSteerInput in;
    in.velocityAngle = 12;
    in.prevVelocityAngle = 9;
    in.vehicleDirection = 1;
    in.currentSpeed = 10;
    in.dt = kDt;
    EXPECT_FLOAT_EQ(CarSteeringRules::SteerAngleStep(s, in, {}).current, 1.0f);
}

TEST(CarSteeringRulesTest, DriftHelpTurnsAwayFromTheSlideAtTheFromVelocityRate) {
    SteerConfig s = TestSteer();
    s.EnableSteerLimit = false;
    CarSteerInput in;
    in.driftHelp = true;
    in.velocityAngle = 20;
    in.prevVelocityAngle = 20;
    in.vehicleDirection = 1;
    in.currentSpeed = 10;
    in.dt = kDt;
    in.horizontal = -1;  // steering left, away from a slide to the right
    in.base = CarSteeringRules::DriftHelpBase(s, 20);
    // From 10 degrees (between 0 and VA, not moving), heading for 16 − 30 = −14: away from VA.
    CarSteerAngles a = CarSteeringRules::SteerAngleStep(s, in, {10, 10});
    EXPECT_FLOAT_EQ(a.current, 10 - 40 * kDt);
    // Already moving toward VA (prev < current < VA): the to-velocity rate.
    EXPECT_TRUE(CarSteeringRules::TurningTowardVelocity(5, 10, 20));
    EXPECT_TRUE(CarSteeringRules::TurningTowardVelocity(25, 22, 20));
    EXPECT_FALSE(CarSteeringRules::TurningTowardVelocity(10, 10, 20));
    in.horizontal = 1;  // target 30, past VA
    a = CarSteeringRules::SteerAngleStep(s, in, {5, 10});
    EXPECT_FLOAT_EQ(a.current, 10 + 100 * kDt);
}

TEST(CarSteeringRulesTest, AngularHelpHandbrakeTurnAddsYawTowardTheSteering) {
    const SteerConfig s = TestSteer();
    CarYawInput in;
    in.horizontal = 1.0f;
    in.velocityAngle = -5.0f;  // h × VA < 0: no drift resistance
    in.currentSpeed = 10.0f;   // half the full-help speed
    in.yawRate = 0.5f;
    in.inHandBrake = true;
    in.groundedWheels = 4;
    in.wheelCount = 4;
    in.dt = kDt;
    EXPECT_FLOAT_EQ(CarSteeringRules::AngularHelpYaw(s, in), 0.5f + 1.0f * 0.5f * kDt * 3.0f);
    in.horizontal = -1.0f;
    in.velocityAngle = 5.0f;
    in.yawRate = -0.5f;
    EXPECT_FLOAT_EQ(CarSteeringRules::AngularHelpYaw(s, in), -0.5f - 0.5f * kDt * 3.0f);
    in.inHandBrake = false;
    EXPECT_FLOAT_EQ(CarSteeringRules::AngularHelpYaw(s, in), -0.5f);
}

TEST(CarSteeringRulesTest, DriftResistanceWhileCounterSteering) {
    const SteerConfig s = TestSteer();
    CarYawInput in;
    in.horizontal = 1.0f;      // counter-steering a slide to the right (VA > 0)
    in.velocityAngle = 30.0f;  // half of full strength
    in.currentSpeed = 20.0f;   // full help
    in.yawRate = -1.0f;        // nose turning left: the slide widens, y = +1
    in.groundedWheels = 4;
    in.wheelCount = 4;
    in.dt = kDt;
    // DriftResistanceCurve(1) = 1, toward the steering: pushes the yaw back to the right.
    EXPECT_FLOAT_EQ(CarSteeringRules::AngularHelpYaw(s, in), -1.0f + kDt * 1.0f * 0.5f);
    in.velocityAngle = 160.0f;  // past 150 degrees it is a spin: no resistance
    EXPECT_FLOAT_EQ(CarSteeringRules::AngularHelpYaw(s, in), -1.0f);
}

TEST(CarSteeringRulesTest, DriftLimitDampsWideningYawBeyondHalfTheAngle) {
    SteerConfig s = TestSteer();
    s.DriftLimitAngle = 40.0f;
    EXPECT_FLOAT_EQ(CarSteeringRules::DriftLimitFactor(20, 40), 1.0f);
    EXPECT_FLOAT_EQ(CarSteeringRules::DriftLimitFactor(30, 40), 0.5f);
    EXPECT_FLOAT_EQ(CarSteeringRules::DriftLimitFactor(40, 40), 0.0f);
    CarYawInput in;
    in.velocityAngle = 40.0f;
    in.yawRate = -1.0f;  // widening
    in.groundedWheels = 2;
    in.wheelCount = 4;
    in.dt = kDt;
    // q = 0.02 × 0.5 × 10 = 0.1; f = 0: the yaw loses a tenth.
    EXPECT_FLOAT_EQ(CarSteeringRules::AngularHelpYaw(s, in), -0.9f);
    in.yawRate = 1.0f;  // closing the slide: untouched
    EXPECT_FLOAT_EQ(CarSteeringRules::AngularHelpYaw(s, in), 1.0f);
}

TEST(CarSteeringRulesTest, LowSpeedSpinAndSteeringWheelModel) {
    const SteerConfig s = TestSteer();
    EXPECT_FLOAT_EQ(CarSteeringRules::LowSpeedSpinYaw(s, 0.2f, -1.0f, kDt), 0.2f - kDt * 3.0f * 5.0f);
    const engine::Quaternion q = CarSteeringRules::SteeringWheelRotation(20, 15, 30, 180);
    const engine::Quaternion expected = engine::Quaternion::AngleAxis(20, engine::Vector3::right()) *
                                        engine::Quaternion::AngleAxis(90, {0, 0, -1});
    EXPECT_NEAR(engine::Quaternion::Angle(q, expected), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace curbside
