// The two-wheeler's formulas: lean, target lean, weight shift, crash, slow reverse and wheel offset.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Quaternion.h"
#include "src/vehicles/BikeRules.h"

namespace curbside {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Only the roll curve is set here; every other value is the config's own default, so changing a
// default can break the tests below. The curve runs from 0 at an error of 0 to 2 at 10, which
// makes 5 give 1.
BikeConfig Defaults() {
    BikeConfig bike;
    bike.RollAngualrLimit = engine::AnimationCurve::Linear(0.0f, 0.0f, 10.0f, 2.0f);
    return bike;
}

TEST(BikeRulesTest, LeanIsTheRollAboutTheForwardAxisPositiveToTheLeft) {
    struct Case {
        float roll, pitch, expected;  // degrees: roll about +z (positive leans left), pitch about +x
    } cases[] = {{0, 0, 0}, {30, 0, 30}, {-45, 0, -45}, {0, -30, 0}, {20, -40, 20}, {-20, 25, -20}};
    for (const Case& c : cases) {
        // The roll is applied first and the pitch second, so the roll stays about the bike's own
        // forward axis. With roll 20 and pitch -40 the lean must still read 20: pitch may not leak
        // into it.
        const Quaternion q = Quaternion::AngleAxis(c.pitch, Vector3::right()) *
                             Quaternion::AngleAxis(c.roll, Vector3::forward());
        EXPECT_NEAR(BikeRules::LeanAngle(Vector3::up(), q * Vector3::up(), q * Vector3::forward()), c.expected,
                    1e-3f)
            << "roll " << c.roll << " pitch " << c.pitch;
    }
}

TEST(BikeRulesTest, TargetLeanFollowsTheVelocityAngleOnTheFrontWheelAndTheSteeringInTheAir) {
    // Full steering would give -40 by the airborne rule, so -20 shows that steering is ignored on
    // the ground. Below, a velocity angle of 9 is held at the 40 degree limit, and in the air half
    // steering gives -0.5 * 40 = -20 whatever the velocity angle.
    EXPECT_FLOAT_EQ(BikeRules::TargetLean(40.0f, true, -2.5f, 1.0f), -20.0f);
    EXPECT_FLOAT_EQ(BikeRules::TargetLean(40.0f, true, 9.0f, -1.0f), 40.0f);
    EXPECT_FLOAT_EQ(BikeRules::TargetLean(40.0f, false, 9.0f, 0.5f), -20.0f);
}

TEST(BikeRulesTest, RollRateTakesItsSizeFromTheCurveAndItsSignFromTheError) {
    const BikeConfig bike = Defaults();
    EXPECT_FLOAT_EQ(BikeRules::RollRate(bike, 5.0f), 1.0f);
    // The curve's keys cover only errors from 0 up, so the size is looked up without the sign,
    // which is then put back.
    EXPECT_FLOAT_EQ(BikeRules::RollRate(bike, -5.0f), -1.0f);
    EXPECT_FLOAT_EQ(BikeRules::RollRate(bike, 0.0f), 0.0f);
}

// The arguments are the rider's lean input and the front's height over the rear; 1 means the rest
// point and 0 the front point. The first four results equal the negated product of the two, held
// between 0 and 1.
TEST(BikeRulesTest, WeightShiftFadesAsTheFrontDropsOrRises) {
    // A wheelie (front 1 m above the rear): leaning back returns to the rest point, forward stays
    // on the front point.
    EXPECT_FLOAT_EQ(BikeRules::ComReturnFraction(-1.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(BikeRules::ComReturnFraction(1.0f, 1.0f), 0.0f);
    // A stoppie (front 0.5 m below the rear): leaning forward is half way back.
    EXPECT_FLOAT_EQ(BikeRules::ComReturnFraction(1.0f, -0.5f), 0.5f);
    EXPECT_FLOAT_EQ(BikeRules::ComReturnFraction(-1.0f, -0.5f), 0.0f);
    // No input is a case of its own: the product would give 0, yet the weight must return fully to
    // rest.
    EXPECT_FLOAT_EQ(BikeRules::ComReturnFraction(0.0f, 0.3f), 1.0f);
}

TEST(BikeRulesTest, CrashOnAHardKnockOrRollingBackTooFastOnTheGround) {
    const BikeConfig bike = Defaults();
    EXPECT_TRUE(BikeRules::IsCrash(bike, {0, 0, 12}, 0.0f, true)) << "a wall at 12 m/s: 144 > 100";
    // The knock is compared squared: 9.9 gives 98.01, just under 100.
    EXPECT_FALSE(BikeRules::IsCrash(bike, {0, 0, 9.9f}, 0.0f, true));
    EXPECT_TRUE(BikeRules::IsCrash(bike, {}, -6.0f, true));
    EXPECT_FALSE(BikeRules::IsCrash(bike, {}, -4.0f, true));
    EXPECT_FALSE(BikeRules::IsCrash(bike, {}, -6.0f, false)) << "in the air rolling back is no crash";
    EXPECT_FALSE(BikeRules::IsCrash(bike, {}, 0.0f, true, 89.0f)) << "no lean limit by default";
    BikeConfig limited = bike;
    limited.MaxLeanForCrash = 75.0f;
    // The limit applies to the size of the lean, so -80 exceeds 75 just as 80 would.
    EXPECT_TRUE(BikeRules::IsCrash(limited, {}, 0.0f, true, -80.0f));
    EXPECT_FALSE(BikeRules::IsCrash(limited, {}, 0.0f, true, 60.0f));
    EXPECT_FALSE(BikeRules::IsCrash(limited, {}, 0.0f, false, 80.0f)) << "in the air lean is no crash";
}

TEST(BikeRulesTest, SlowReverseGainsAtMostATenthPerStepAndSettlesAtTheTarget) {
    const BikeConfig bike = Defaults();
    float v = 0.0f;
    for (int i = 0; i < 100; ++i) {
        const float next = BikeRules::ReverseSpeed(bike, v, 1.0f, 0.02f);
        // At 0.02 s a step, 0.1 is a change of 5 m/s per second; the small extra allows for float
        // rounding.
        ASSERT_LE(std::abs(next - v), 0.1f + 1e-6f);
        v = next;
    }
    // A hundred steps of 0.1 could reach -10, so ending at -3 shows that the speed stops at its
    // target.
    EXPECT_FLOAT_EQ(v, -3.0f);
    // Easing the input to half slows the reverse by the same 0.1 step rather than jumping to the
    // new target.
    EXPECT_FLOAT_EQ(BikeRules::ReverseSpeed(bike, -3.0f, 0.5f, 0.02f), -2.9f);
}

TEST(BikeRulesTest, WheelsShiftAgainstTheLean) {
    const BikeConfig bike = Defaults();
    EXPECT_FLOAT_EQ(BikeRules::WheelOffset(bike, 45.0f), -0.05f);
    EXPECT_FLOAT_EQ(BikeRules::WheelOffset(bike, -45.0f), 0.05f);
    // The offset grows in proportion to the lean and then stops: 45 degrees gives 0.05, but 180
    // gives 0.1 instead of 0.2.
    EXPECT_FLOAT_EQ(BikeRules::WheelOffset(bike, 180.0f), -0.1f);
}

}  // namespace
}  // namespace curbside
