// The tyre and suspension model on its own, checked against hand computations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/physics/TyreModel.h"
#include "engine/physics/TyreSolver.h"
#include "engine/physics/WheelFrictionCurve.h"

using namespace engine;

namespace {

// Peak 1.0 at slip 0.2, falling to 0.6 at 0.6.
WheelFrictionCurve TestCurve(float stiffness = 1.0f) {
    return {0.2f, 1.0f, 0.6f, 0.6f, stiffness};
}

}  // namespace

TEST(WheelFrictionCurveTest, FollowsTheTwoSegmentsThroughTheirKeyPoints) {
    struct Case {
        float slip, expected;
    } cases[] = {
        {0.0f, 0.0f},    {0.1f, 0.75f},  // half way up: t(2 - t) = 0.75
        {0.2f, 1.0f},                    // the peak
        {0.4f, 0.8f},                    // half way down the smoothstep: between 1.0 and 0.6
        {0.6f, 0.6f},                    // the asymptote
        {5.0f, 0.6f},                    // flat after it
        {-0.1f, -0.75f},                 // odd in the slip
        {-5.0f, -0.6f},
    };
    WheelFrictionCurve c = TestCurve();
    for (const auto& k : cases) EXPECT_NEAR(c.Evaluate(k.slip), k.expected, 1e-5f) << "slip " << k.slip;
    EXPECT_FLOAT_EQ(c.PeakValue(), 1.0f);

    WheelFrictionCurve soft = TestCurve(0.5f);
    EXPECT_NEAR(soft.Evaluate(0.1f), 0.375f, 1e-5f);
    EXPECT_NEAR(soft.Evaluate(3.0f), 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(soft.PeakValue(), 0.5f);
}

TEST(WheelFrictionCurveTest, IsSmoothWithZeroSlopeAtPeakAndAsymptote) {
    WheelFrictionCurve c = TestCurve();
    const float e = 1e-3f;
    auto slope = [&](float s) { return (c.Evaluate(s + e) - c.Evaluate(s - e)) / (2 * e); };
    EXPECT_NEAR(slope(0.2f), 0.0f, 0.02f);
    EXPECT_NEAR(slope(0.6f), 0.0f, 0.02f);
    EXPECT_NEAR(slope(0.0f), 10.0f, 0.05f);  // 2 × value / slip at the start
    // Never above the peak, never below zero for positive slip.
    for (float s = 0.0f; s < 2.0f; s += 0.005f) {
        EXPECT_LE(c.Evaluate(s), 1.0f + 1e-6f);
        EXPECT_GE(c.Evaluate(s), 0.0f);
    }
}

TEST(WheelTyreModelTest, CombinedForceReducesToEachCurveAndStaysInsideTheEllipse) {
    WheelFrictionCurve fwd{0.1f, 1.1f, 0.5f, 0.8f, 1.0f};
    WheelFrictionCurve side = TestCurve();
    // Pure slips give each curve back; the side force opposes the slide.
    Vector2 f = tyre::CombinedForce(0.05f, 0.0f, fwd, side);
    EXPECT_NEAR(f.x, fwd.Evaluate(0.05f), 1e-5f);
    EXPECT_NEAR(f.y, 0.0f, 1e-6f);
    f = tyre::CombinedForce(0.0f, 0.1f, fwd, side);
    EXPECT_NEAR(f.x, 0.0f, 1e-6f);
    EXPECT_NEAR(f.y, -0.75f, 1e-5f);

    for (float kappa = -2.0f; kappa <= 2.0f; kappa += 0.05f) {
        for (float alpha = -1.5f; alpha <= 1.5f; alpha += 0.05f) {
            Vector2 c = tyre::CombinedForce(kappa, alpha, fwd, side);
            float e = (c.x / 1.1f) * (c.x / 1.1f) + c.y * c.y;
            ASSERT_LE(e, 1.0f + 1e-4f) << kappa << " " << alpha;
        }
    }
    // A locked wheel sliding nearly straight keeps little side grip.
    Vector2 locked = tyre::CombinedForce(-1.0f, 0.05f, fwd, side);
    EXPECT_LT(std::fabs(locked.y), 0.1f * 0.75f);
    EXPECT_NEAR(locked.x, -0.8f, 0.01f);
}

TEST(WheelTyreModelTest, SlipsUseTheLowSpeedFloor) {
    EXPECT_NEAR(tyre::ForwardSlip(11.0f, 10.0f), 0.1f, 1e-6f);
    EXPECT_NEAR(tyre::ForwardSlip(0.0f, 10.0f), -1.0f, 1e-6f);  // locked
    EXPECT_NEAR(tyre::ForwardSlip(0.02f, 0.01f), 0.01f / tyre::kLowSpeed, 1e-6f);
    EXPECT_NEAR(tyre::SidewaysSlip(1.0f, 10.0f), std::atan(0.1f), 1e-6f);
    EXPECT_NEAR(tyre::SidewaysSlip(-0.01f, 0.0f), -std::atan(0.01f / tyre::kLowSpeed), 1e-6f);
    EXPECT_FLOAT_EQ(tyre::StaticGripWeight(0.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(tyre::StaticGripWeight(10.0f, 10.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(tyre::StaticGripWeight(0.0f, 10.0f, 0.0f), 0.0f);  // spinning on the spot
}

// The solver's slip angle is atan2 of the side speed over a positive reference speed, taken through
// one atan of the ratio: it agrees with the library's atan2 (to the bit where that works the same
// way, within an ulp anywhere) across a creep to a slide and every reference speed, and keeps the
// edges: signed zeros, ±π/2 for an infinite side speed, NaN through.
TEST(WheelTyreModelTest, SlipAngleIsAtan2OfTheSideSpeedOverTheReference) {
    const auto ulps = [](float a, float b) {
        int32_t ia, ib;
        std::memcpy(&ia, &a, sizeof ia);
        std::memcpy(&ib, &b, sizeof ib);
        const int64_t ka = ia < 0 ? int64_t(INT32_MIN) - ia : ia, kb = ib < 0 ? int64_t(INT32_MIN) - ib : ib;
        return ka > kb ? ka - kb : kb - ka;
    };
    for (float reference = 1.0f; reference < 2000.0f; reference *= 1.37f) {
        for (float side = 1e-7f; side < 1e5f; side *= 1.013f) {
            for (float y : {side, -side})
                ASSERT_LE(ulps(tyre::SlipAngle(y, reference), std::atan2(y, reference)), 1) << y << " over " << reference;
        }
    }
    struct Case {
        float side, reference, expected;
    } cases[] = {
        {0.0f, 1.0f, 0.0f},
        {5.0f, 5.0f, std::atan(1.0f)},
        {INFINITY, 3.0f, std::atan2(1.0f, 0.0f)},
        {-INFINITY, 3.0f, -std::atan2(1.0f, 0.0f)},
    };
    for (const auto& c : cases) EXPECT_EQ(tyre::SlipAngle(c.side, c.reference), c.expected) << c.side;
    EXPECT_TRUE(std::signbit(tyre::SlipAngle(-0.0f, 2.0f)));
    EXPECT_TRUE(std::isnan(tyre::SlipAngle(NAN, 2.0f)));
}

TEST(WheelTyreModelTest, SuspensionHoldsItsShareAtTheTargetAndDampsWithoutOvershoot) {
    JointSpring s{35000.0f, 4500.0f, 0.5f};
    const float d = 0.3f, m = 300.0f, g = 9.81f;
    // At the target position and at rest the spring carries exactly its share of the weight.
    EXPECT_NEAR(tyre::SuspensionForce(s, d, 0.15f, 0.0f, m, g, 0.02f), m * g, 1e-2f);
    // One centimetre deeper: + k × 0.01. Compressing at 0.1 m/s: + c × 0.1.
    EXPECT_NEAR(tyre::SuspensionForce(s, d, 0.16f, 0.0f, m, g, 0.02f), m * g + 350.0f, 1e-2f);
    EXPECT_NEAR(tyre::SuspensionForce(s, d, 0.15f, 0.1f, m, g, 0.02f), m * g + 450.0f, 1e-2f);
    // A huge damper does no more than stop the sprung mass in one step.
    JointSpring stiff{35000.0f, 1e7f, 0.5f};
    EXPECT_NEAR(tyre::SuspensionForce(stiff, d, 0.15f, 0.1f, m, g, 0.02f), m * g + m * 0.1f / 0.02f, 1e-1f);
    // Never pulls the car down.
    EXPECT_EQ(tyre::SuspensionForce(s, d, 0.0f, -2.0f, m, g, 0.02f), 0.0f);
}

TEST(WheelTyreModelTest, SprungMassesBalanceAboutTheCentreOfMass) {
    struct Case {
        const char* what;
        std::vector<Vector2> positions;
        std::vector<float> expected;
    } cases[] = {
        {"centred car", {{-0.8f, 1.3f}, {0.8f, 1.3f}, {-0.8f, -1.3f}, {0.8f, -1.3f}}, {300, 300, 300, 300}},
        // Front axle 1.0 m ahead, rear 1.6 m behind: the front carries 1.6/2.6 of the weight.
        {"nose heavy",
         {{-0.8f, 1.0f}, {0.8f, 1.0f}, {-0.8f, -1.6f}, {0.8f, -1.6f}},
         {1200 * 0.8f / 2.6f, 1200 * 0.8f / 2.6f, 1200 * 0.5f / 2.6f * 1.0f, 1200 * 0.5f / 2.6f}},
        {"bike", {{0.0f, 0.6f}, {0.0f, -0.6f}}, {600, 600}},
        {"one wheel", {{0.3f, 0.2f}}, {1200}},
    };
    for (auto& c : cases) {
        std::vector<float> m(c.positions.size());
        tyre::SprungMasses(c.positions, 1200.0f, m);
        for (size_t i = 0; i < m.size(); ++i)
            EXPECT_NEAR(m[i], c.expected[i], 1.0f) << c.what << " wheel " << i;
    }
}

// A wheel on a test rig: the body is immovable (a rig holding the hub) and moves at a set speed.
class WheelTyreSolverTest : public ::testing::Test {
protected:
    TyreBody rig;
    TyreContact wheel;

    void SetUp() override {
        rig.inverseMass = 0.0f;
        rig.inverseInertia = Vector3::zero();
        wheel.radius = 0.5f;
        wheel.inertia = 0.5f * 20.0f * 0.25f;  // 20 kg disc: 2.5 kg·m²
        wheel.forwardFriction = TestCurve();
        wheel.sidewaysFriction = TestCurve();
        wheel.forward = Vector3::forward();
        wheel.sideways = Vector3::right();
        wheel.point = wheel.applicationPoint = Vector3(0, -0.5f, 0);
    }
    void Ground(float load, float speed) {
        wheel.grounded = true;
        wheel.load = load;
        rig.velocity = Vector3(0, 0, speed);
    }
    void Run(float seconds, int substeps = 100) {
        for (int i = 0; i < int(std::lround(seconds / 0.02f)); ++i)
            TyreSolver::Step(rig, Vector3::zero(), Vector3::zero(), std::span(&wheel, 1), 0.02f, substeps);
    }
};

TEST_F(WheelTyreSolverTest, AirborneWheelSpinsUpFromMotorAndStopsDeadUnderTheBrake) {
    wheel.motorTorque = 50.0f;
    Run(1.0f);
    EXPECT_NEAR(wheel.angularVelocity, 50.0f * 1.0f / 2.5f, 1e-3f);  // ω = T t / I
    EXPECT_EQ(wheel.forwardSlip, 0.0f);
    EXPECT_EQ(wheel.sidewaysSlip, 0.0f);

    // 100 N·m of brake against 50 of motor: net 50 N·m decelerates 20 rad/s in 1 s, then holds.
    wheel.brakeTorque = 100.0f;
    Run(0.5f);
    EXPECT_NEAR(wheel.angularVelocity, 10.0f, 1e-2f);
    Run(1.0f);
    EXPECT_EQ(wheel.angularVelocity, 0.0f);  // held still, not jittering around zero

    wheel.brakeTorque = 0.0f;
    wheel.motorTorque = 0.0f;
    wheel.angularVelocity = 10.0f;
    wheel.dampingRate = 2.5f;  // τ = I / c = 1 s
    Run(1.0f);
    EXPECT_NEAR(wheel.angularVelocity, 10.0f * std::exp(-1.0f), 0.01f);
}

TEST_F(WheelTyreSolverTest, LockedWheelSlidesAtTheAsymptoteWithRpmZero) {
    Ground(3000.0f, 10.0f);
    wheel.angularVelocity = 20.0f;  // rolling at 10 m/s
    wheel.brakeTorque = 5000.0f;    // far more than the tyre can pass
    Run(0.2f);
    EXPECT_EQ(wheel.angularVelocity, 0.0f);
    EXPECT_NEAR(wheel.forwardSlip, -1.0f, 1e-5f);
    // Sliding friction 0.6 × 3000 N over 0.02 s, backwards.
    EXPECT_NEAR(wheel.impulse.z, -0.6f * 3000.0f * 0.02f, 1e-2f);
}

TEST_F(WheelTyreSolverTest, ModestDriveTorqueSettlesAtTheSlipTheCurveGives) {
    Ground(3000.0f, 10.0f);
    wheel.angularVelocity = 20.0f;
    wheel.motorTorque = 750.0f;  // 1500 N at 0.5 m: half of the peak force
    Run(0.5f);
    // 0.5 = t (2 - t) → t = 1 - sqrt(0.5); slip = 0.2 t.
    float expectedSlip = 0.2f * (1.0f - std::sqrt(0.5f));
    EXPECT_NEAR(wheel.forwardSlip, expectedSlip, 2e-3f);
    EXPECT_NEAR(wheel.impulse.z, 1500.0f * 0.02f, 0.5f);
    EXPECT_NEAR(wheel.angularVelocity * wheel.radius, 10.0f * (1.0f + expectedSlip), 0.05f);
}

TEST_F(WheelTyreSolverTest, TooMuchTorqueSpinsTheWheelPastTheAsymptote) {
    Ground(3000.0f, 0.0f);
    wheel.motorTorque = 2500.0f;  // 5000 N at the tyre, far above 3000 N of grip
    Run(0.5f);
    EXPECT_GT(wheel.forwardSlip, wheel.forwardFriction.asymptoteSlip);
    EXPECT_NEAR(wheel.impulse.z, 0.6f * 3000.0f * 0.02f, 1.0f);  // sliding friction only
}

TEST_F(WheelTyreSolverTest, SideForceFollowsTheSideCurveAtSpeedAndStaticGripAtRest) {
    Ground(3000.0f, 10.0f);
    wheel.angularVelocity = 20.0f;
    rig.velocity = Vector3(std::tan(0.1f) * 10.0f, 0, 10.0f);  // slip angle 0.1 rad to the right
    Run(0.1f);
    EXPECT_NEAR(wheel.sidewaysSlip, 0.1f, 1e-4f);
    EXPECT_NEAR(wheel.impulse.x, -0.75f * 3000.0f * 0.02f, 0.1f);

    // A real body barely drifting sideways at rest: static grip stops it within the sub-step
    // instead of acting as a weak damper.
    TyreBody body;
    body.inverseMass = 1.0f / 300.0f;
    body.inverseInertia = Vector3::zero();
    body.velocity = Vector3(0.01f, 0, 0);
    wheel.angularVelocity = 0.0f;
    TyreSolver::Step(body, Vector3::zero(), Vector3::zero(), std::span(&wheel, 1), 0.02f, 10);
    EXPECT_NEAR(body.velocity.x, 0.0f, 1e-6f);
}
