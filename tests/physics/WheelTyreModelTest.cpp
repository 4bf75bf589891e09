// The tyre and suspension model on its own, checked against hand computations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/physics/TyreLanes.h"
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

// The solver's own arc tangent, four at a time: the library's atanf to the bit where that is the
// classic single-precision one (glibc: checked here on a sweep of every 1021st float of both signs and
// every float next to the limits of its argument ranges), within an ulp of it elsewhere; odd, with
// tiny arguments themselves, ±π/2 at the ends and NaN through. The scalar form is the same code.
TEST(WheelTyreModelTest, ArcTangentIsTheLibrarysAcrossEveryRange) {
#if defined(__GLIBC__)
    constexpr int64_t kAllowed = 0;
#else
    constexpr int64_t kAllowed = 1;
#endif
    const auto ordered = [](float v) {
        int32_t i;
        std::memcpy(&i, &v, sizeof i);
        return i < 0 ? int64_t(INT32_MIN) - i : int64_t(i);
    };
    const auto check = [&](const lanes::F4& x) {
        const lanes::F4 r = lanes::ArcTangent(x);
        for (int i = 0; i < 4; ++i) {
            const float expected = std::atan(x[i]);
            if (std::isnan(expected)) {
                ASSERT_TRUE(std::isnan(r[i])) << x[i];
                continue;
            }
            ASSERT_LE(std::llabs(ordered(r[i]) - ordered(expected)), kAllowed) << std::hexfloat << x[i];
            ASSERT_EQ(tyre::ArcTangent(x[i]), r[i]) << std::hexfloat << x[i];
        }
    };
    const auto fromBits = [](uint32_t u) {
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    };
    for (uint64_t u = 0; u < 0x100000000ull; u += 4 * 1021)
        check(lanes::F4{fromBits(uint32_t(u)), fromBits(uint32_t(u + 1021)), fromBits(uint32_t(u + 2042)),
               fromBits(uint32_t(u + 3063))});
    // 2^-29, 0.4375, 0.6875, 1.1875, 2.4375, 2^25, infinity: a few floats either side, both signs.
    for (uint32_t edge : {0x31000000u, 0x3ee00000u, 0x3f300000u, 0x3f980000u, 0x401c0000u, 0x4c000000u, 0x7f800000u})
        for (uint32_t sign : {0u, 0x80000000u})
            for (uint32_t k = edge - 4; k < edge + 4; k += 4)
                check(lanes::F4{fromBits(sign | k), fromBits(sign | (k + 1)), fromBits(sign | (k + 2)), fromBits(sign | (k + 3))});
    const lanes::F4 ends = lanes::ArcTangent(lanes::F4{-0.0f, 1e-30f, INFINITY, -INFINITY});
    EXPECT_TRUE(std::signbit(ends[0]) && ends[0] == 0.0f);
    EXPECT_EQ(ends[1], 1e-30f);
    EXPECT_EQ(ends[2], std::atan(INFINITY));
    EXPECT_EQ(ends[3], -std::atan(INFINITY));
    EXPECT_TRUE(std::isnan(lanes::ArcTangent(lanes::Splat(NAN))[0]));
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

// A body's first sixteen wheels are solved side by side, four at a time, and any beyond them one by
// one; both must give the same wheel to the bit. Each case sits one loaded wheel once as a body's
// only wheel and once behind sixteen idle ones (airborne, no torque: they push nothing), and
// compares the wheel's spin and slips: on a real body over one sub-step (the two paths hand the
// impulse to the body in different but equivalent sums), and on an immovable rig over many.
TEST_F(WheelTyreSolverTest, WheelsSolvedSideBySideMatchWheelsSolvedOneByOne) {
    struct Case {
        const char* what;
        float load, speed, sideSpeed, spin, motor, brake;
        WheelFrictionCurve forward, sideways;
    };
    // Curves whose values are no round numbers, so any change in the order of the arithmetic shows.
    const WheelFrictionCurve road{0.13f, 1.07f, 0.55f, 0.83f, 0.93f}, side{0.21f, 0.97f, 0.63f, 0.71f, 1.13f};
    const Case cases[] = {
        {"rolling under drive", 3000, 12, 0.3f, 23, 400, 0, road, side},
        {"spinning up past the asymptote", 3000, 3, 0, 40, 3000, 0, road, side},
        {"braking until it locks", 3000, 15, 0.5f, 30, 0, 2500, road, side},
        {"a weak brake that slips", 4000, 20, 0, 40, 0, 300, road, side},
        {"sliding sideways at a crawl", 2000, 0.2f, 0.4f, 0.3f, 0, 0, road, side},
        {"parked with the brake on", 2500, 0, 0.01f, 0, 0, 800, road, side},
        {"reversing", 3000, -4, -0.2f, -8, -300, 0, road, WheelFrictionCurve{0.21f, 0.97f, 0.63f, 0.71f, 0.4f}},
        {"no grip at all", 3000, 10, 1, 20, 200, 0, WheelFrictionCurve{0.13f, 1.07f, 0.55f, 0.83f, 0.0f}, WheelFrictionCurve{0.21f, 0.97f, 0.63f, 0.71f, 0.0f}},
        {"in the air", 0, 10, 0, 25, 150, 100, road, side},
    };
    for (bool onRig : {false, true}) {
        for (const auto& c : cases) {
            TyreContact w;
            w.radius = 0.33f;
            w.inertia = 1.2f;
            w.dampingRate = 0.25f;
            w.motorTorque = c.motor;
            w.brakeTorque = c.brake;
            w.forwardFriction = c.forward;
            w.sidewaysFriction = c.sideways;
            w.grounded = c.load > 0.0f;
            w.load = c.load;
            w.point = Vector3(0.8f, -0.3f, 1.3f);
            w.applicationPoint = Vector3(0.8f, -0.2f, 1.3f);
            w.forward = Vector3::forward();
            w.sideways = Vector3::right();
            w.angularVelocity = c.spin;
            TyreBody start;
            if (!onRig) {
                start.inverseMass = 1.0f / 1200.0f;
                start.inverseInertia = Vector3(1.0f / 1500.0f, 1.0f / 1800.0f, 1.0f / 600.0f);
                start.rotation = Quaternion::Euler(2, 30, -1);
                start.angularVelocity = Vector3(0.01f, 0.2f, -0.02f);
            }
            start.velocity = Vector3(c.sideSpeed, 0, c.speed);

            TyreBody alone = start, behind = start;
            std::vector<TyreContact> one{w};
            std::vector<TyreContact> seventeen(16);
            for (auto& idle : seventeen) idle.grounded = false;
            seventeen.push_back(w);
            const int steps = onRig ? 5 : 1, substeps = onRig ? 100 : 1;
            for (int step = 0; step < steps; ++step) {
                TyreSolver::Step(alone, Vector3::zero(), Vector3::zero(), one, 0.02f, substeps);
                TyreSolver::Step(behind, Vector3::zero(), Vector3::zero(), seventeen, 0.02f, substeps);
            }
            const TyreContact &a = one[0], &b = seventeen.back();
            const char* where = onRig ? "on the rig" : "on a body";
            EXPECT_EQ(a.angularVelocity, b.angularVelocity) << c.what << ", " << where;
            EXPECT_EQ(a.forwardSlip, b.forwardSlip) << c.what << ", " << where;
            EXPECT_EQ(a.sidewaysSlip, b.sidewaysSlip) << c.what << ", " << where;
        }
    }
}

// Bodies stepped together share their sub-steps a few at a time; each must come out exactly as when
// stepped alone: a batch of bodies with one, two, four and eighteen wheels (the last past the sixteen
// solved side by side), neighbours with other sub-step counts that start a new batch, a job without a
// body that is skipped, more bodies than one batch holds; with the eight-wide vectors that hold two
// bodies each and with four-wide ones only.
TEST(WheelTyreModelTest, BodiesSteppedTogetherMatchBodiesSteppedAlone) {
    struct Body {
        TyreBody body;
        Vector3 linear, angular;
        std::vector<TyreContact> wheels;
        int substeps;
    };
    const WheelFrictionCurve road{0.13f, 1.07f, 0.55f, 0.83f, 0.93f}, side{0.21f, 0.97f, 0.63f, 0.71f, 1.13f};
    const auto make = [&](int index, int wheelCount, int substeps) {
        Body b;
        const float k = float(index);
        b.body.inverseMass = 1.0f / (1100.0f + 40.0f * k);
        b.body.inverseInertia = Vector3(1.0f / 1500.0f, 1.0f / (1700.0f + k), 1.0f / 600.0f);
        b.body.rotation = Quaternion::Euler(1.0f + k, 20.0f * k, -1.0f);
        b.body.centerOfMass = Vector3(3.0f * k, 0.5f, 0.0f);
        b.body.velocity = Vector3(0.3f - 0.1f * k, 0.0f, 8.0f + k);
        b.body.angularVelocity = Vector3(0.01f, 0.1f * k, -0.02f);
        b.linear = Vector3(0.0f, -0.2f, 0.05f * k);
        b.angular = Vector3(0.01f * k, 0.0f, 0.002f);
        b.substeps = substeps;
        for (int i = 0; i < wheelCount; ++i) {
            TyreContact w;
            w.radius = 0.3f + 0.01f * float(i);
            w.inertia = 1.1f;
            w.dampingRate = 0.25f;
            w.motorTorque = i % 2 ? 350.0f + 10.0f * k : 0.0f;
            w.brakeTorque = i % 3 == 2 ? 900.0f : 0.0f;
            w.forwardFriction = road;
            w.sidewaysFriction = side;
            w.grounded = i % 5 != 4;
            w.load = w.grounded ? 2500.0f + 100.0f * float(i) : 0.0f;
            w.point = b.body.centerOfMass + Vector3(i % 2 ? 0.8f : -0.8f, -0.4f, 1.3f - 0.3f * float(i));
            w.applicationPoint = w.point + Vector3(0.0f, 0.1f, 0.0f);
            w.forward = Quaternion::Euler(0.0f, 3.0f * float(i), 0.0f) * Vector3::forward();
            w.sideways = Vector3::Cross(Vector3::up(), w.forward);
            w.angularVelocity = (8.0f + k) / w.radius + float(i);
            b.wheels.push_back(w);
        }
        return b;
    };
    std::vector<Body> start;
    const int layout[][2] = {{4, 100}, {4, 100}, {2, 100}, {18, 100}, {4, 100}, {1, 100},
                             {4, 20},  {4, 20},  {4, 100}, {4, 100}, {4, 100}, {4, 100}};
    for (int i = 0; i < int(std::size(layout)); ++i) start.push_back(make(i, layout[i][0], layout[i][1]));

    // With eight-wide vectors where the processor has them, and with four-wide ones only.
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "eight-wide where available" : "four-wide");
        TyreSolver::AllowWideLanes(wide);
        std::vector<Body> alone = start, together = start;
        for (int step = 0; step < 3; ++step) {
            for (Body& b : alone) TyreSolver::Step(b.body, b.linear, b.angular, b.wheels, 0.02f, b.substeps);
            std::vector<TyreSolver::Job> jobs;
            for (size_t i = 0; i < together.size(); ++i) {
                Body& b = together[i];
                jobs.push_back({&b.body, b.linear, b.angular, b.wheels, b.substeps});
                if (i == 4)
                    jobs.push_back({nullptr, Vector3::zero(), Vector3::zero(), {}, 100});
            }
            TyreSolver::StepTogether(jobs, 0.02f);
        }
        const auto same = [](Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
        for (size_t i = 0; i < alone.size(); ++i) {
            const Body &a = alone[i], &b = together[i];
            EXPECT_TRUE(same(a.body.velocity, b.body.velocity)) << "body " << i;
            EXPECT_TRUE(same(a.body.angularVelocity, b.body.angularVelocity)) << "body " << i;
            for (size_t k = 0; k < a.wheels.size(); ++k) {
                const TyreContact &x = a.wheels[k], &y = b.wheels[k];
                EXPECT_EQ(x.angularVelocity, y.angularVelocity) << "body " << i << " wheel " << k;
                EXPECT_EQ(x.forwardSlip, y.forwardSlip) << "body " << i << " wheel " << k;
                EXPECT_EQ(x.sidewaysSlip, y.sidewaysSlip) << "body " << i << " wheel " << k;
                EXPECT_TRUE(same(x.impulse, y.impulse)) << "body " << i << " wheel " << k;
            }
        }
        // The bodies did move: the comparison is not of untouched copies.
        EXPECT_NE(alone[0].body.velocity.z, make(0, 4, 100).body.velocity.z);
    }
    TyreSolver::AllowWideLanes(true);
}
