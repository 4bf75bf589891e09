/*
 * Checks grip, braking, steering, slip, damage and model pose of a wheel against hand-worked
 * numbers. The first two tests call static formulas without an engine; the others run on a
 * headless one, mostly with the shared test car. Some call FixedUpdate or LateUpdate directly, to
 * step a single wheel while the rest of the scene stands still, and others run whole frames so
 * that physics supplies contact, slip and spin. WheelPoseTest adds ground, a camera and a settled
 * car, because models are posed only while the car is seen.
 */
#include "src/vehicles/Wheel.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/LogCapture.h"
#include "engine/math/Mathf.h"
#include "src/foundation/GroundDetection.h"
#include "tests/src/vehicles/VehicleTestCar.h"

namespace curbside {
namespace {

using engine::Quaternion;
using engine::Vector3;
using testing::FL;
using testing::FR;
using testing::RL;
using testing::RR;
using testing::TestCar;

class WheelTest : public testing::VehicleTest {};

TEST(WheelRules, SidewaysGripFallsOffPastTheForwardGripPeak) {
    struct Case {
        float forwardSlipNormalized, factor;
    };
    // The factor stays 1 up to a normalised slip of 1, falls in a straight line to 0.3 at 2 and
    // stays there. At 1.5 it is halfway: 1 - 0.7 × 0.5 = 0.65.
    const Case cases[] = {{0, 1}, {1, 1}, {1.5f, 0.65f}, {2, 0.3f}, {3.5f, 0.3f}};
    for (const Case& c : cases)
        EXPECT_NEAR(Wheel::SidewaysStiffnessFactor(c.forwardSlipNormalized), c.factor, 1e-6f)
            << c.forwardSlipNormalized;
}

TEST(WheelRules, SuspensionPositionRunsFromExtendedToCompressed) {
    struct Case {
        const char* what;
        float localY, center, distance, pos;
    };
    // The position is the height above the lowest point divided by the travel, limited to 0..1.
    // For the offset centre the lowest point is 0.5 - 0.2 = 0.3, so 0.4 gives 0.1 / 0.2 = 0.5.
    // Zero travel has to give 0 instead of dividing by zero.
    const Case cases[] = {
        {"fully extended", -0.3f, 0, 0.3f, 0},
        {"half way", -0.15f, 0, 0.3f, 0.5f},
        {"fully compressed", 0, 0, 0.3f, 1},
        {"past the top is limited", 0.1f, 0, 0.3f, 1},
        {"below the travel is limited", -0.5f, 0, 0.3f, 0},
        {"offset centre", 0.4f, 0.5f, 0.2f, 0.5f},
        {"no travel at all", 0.2f, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Wheel::SuspensionPosOf(c.localY, c.center, c.distance), c.pos, 1e-6f) << c.what;
}

TEST_F(WheelTest, WheelWithoutVehicleRemovesItself) {
    // Must exist before the wheel is added, because the error is raised inside AddComponent.
    engine::LogCapture log;
    engine::GameObject* loose = engine::GameObject::Create("Loose");
    loose->AddComponent<engine::WheelCollider>();
    loose->AddComponent<Wheel>();
    EXPECT_EQ(log.errors(), std::vector<std::string>{"[Wheel] Parents without CarController"});
    // The removal is checked only after a frame has run; the collider next to the wheel must
    // survive it.
    Frames(1);
    EXPECT_EQ(loose->GetComponent<Wheel>(), nullptr);
    EXPECT_NE(loose->GetComponent<engine::WheelCollider>(), nullptr);
}

TEST_F(WheelTest, CreationCapturesPoseSubstepsAndGround) {
    // No ground is built and no frame runs, so the checks below see the state left by waking
    // alone.
    TestCar car = BuildCar();
    for (int i = 0; i < 4; ++i) {
        Wheel* w = car.wheels[i];
        EXPECT_EQ(w->Vehicle.get(), car.vehicle);
        EXPECT_EQ(w->WheelCollider(), car.colliders[i]);
        // The wheel sets these on its collider itself: 100 substeps below the speed threshold and
        // 20 above it. BuildCar leaves them untouched.
        EXPECT_EQ(car.colliders[i]->substepSpeedThreshold(), 40.0f);
        EXPECT_EQ(car.colliders[i]->substepsBelow(), 100);
        EXPECT_EQ(car.colliders[i]->substepsAbove(), 20);
        EXPECT_TRUE(w->LocalPositionAtCreation == w->transform()->localPosition());
        EXPECT_TRUE(w->IsInited());
        EXPECT_EQ(w->InitHealth(), 100.0f);
        // Hanging at full extension.
        EXPECT_NEAR(w->SuspensionPos, 0.0f, 1e-4f);
        EXPECT_EQ(w->CurrentGroundConfig(), GroundDetection::GetDefaultGroundConfig());
        EXPECT_EQ(w->GroundStiffness(), GroundDetection::GetDefaultGroundConfig()->WheelStiffness);
    }
}

TEST_F(WheelTest, ControlReachesOnlyTheWheelsItIsMeantFor) {
    TestCar car = BuildCar();
    Wheel& front = *car.wheels[FL];  // steers, not driven, no handbrake
    Wheel& rear = *car.wheels[RL];   // driven, handbrake, does not steer
    // The share multiplies the angle and its sign flips it: 30 × -0.5 = -15. The rear wheel's
    // share of 0 keeps it straight.
    front.SteerPercent = -0.5f;      // steers opposite, at half the angle

    front.SetSteerAngle(30);
    rear.SetSteerAngle(30);
    EXPECT_FLOAT_EQ(car.colliders[FL]->steerAngle(), -15.0f);
    EXPECT_FLOAT_EQ(car.colliders[RL]->steerAngle(), 0.0f);

    front.SetMotorTorque(200, false);
    rear.SetMotorTorque(300, false);
    EXPECT_FLOAT_EQ(car.colliders[FL]->motorTorque(), 0.0f);
    EXPECT_FLOAT_EQ(car.colliders[RL]->motorTorque(), 300.0f);
    // Passing true applies the torque even though this wheel is not driven; with false the 200
    // above was turned into 0.
    front.SetMotorTorque(-50, true);
    EXPECT_FLOAT_EQ(car.colliders[FL]->motorTorque(), -50.0f);

    front.SetBrakeTorque(0.5f);
    // The pedal is a fraction of MaxBrakeTorque: 0.5 × 1500 = 750.
    EXPECT_FLOAT_EQ(front.RequestedBrakeTorque(), 750.0f);
    // The handbrake call replaces the pedal request and does not add to it: the front wheel, which
    // has no handbrake, drops from 750 to 0, while the rear asks for its full 1500.
    front.SetHandBrake(true);
    rear.SetHandBrake(true);
    EXPECT_FLOAT_EQ(front.RequestedBrakeTorque(), 0.0f);
    EXPECT_FLOAT_EQ(rear.RequestedBrakeTorque(), 1500.0f);
    rear.SetHandBrake(false);
    EXPECT_FLOAT_EQ(rear.RequestedBrakeTorque(), 0.0f);
}

TEST_F(WheelTest, SteeringWheelIsOneWhoseShareIsNotApproximatelyZero) {
    TestCar car = BuildCar();
    Wheel& w = *car.wheels[RR];
    struct Case {
        float share;
        bool steers;
    };
    // Zero and the smallest denormal float do not steer, but 1e-30 already does, so even a tiny
    // share from data counts. The negative case shows that size matters and not sign.
    const Case cases[] = {{0, false}, {FLT_TRUE_MIN, false}, {1e-30f, true}, {0.01f, true}, {-1, true}};
    for (const Case& c : cases) {
        w.SteerPercent = c.share;
        EXPECT_EQ(w.IsSteeringWheel(), c.steers) << c.share;
    }
}

TEST_F(WheelTest, BrakeRampsUpAndReleasesAtOnce) {
    TestCar car = BuildCar();
    Wheel& w = *car.wheels[FL];
    engine::WheelCollider& wc = *car.colliders[FL];
    ASSERT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
    w.SetBrakeTorque(1.0f);  // 1500 N·m asked
    float expected = 0;
    for (int step = 0; step < 5; ++step) {
        // Called directly so that exactly one brake step runs per pass. The applied torque goes
        // 60, 117.6, 172.9, 226.0, 276.9.
        w.FixedUpdate();
        expected += (1500.0f - expected) * 0.04f;  // BrakeSpeed 2 × 0.02 s of the gap per step
        EXPECT_NEAR(wc.brakeTorque(), expected, 1e-2f) << step;
    }
    EXPECT_LT(wc.brakeTorque(), 400.0f);
    // Asks for 150, less than the roughly 277 now applied. A lower request is taken over in one
    // step, without the ramp.
    w.SetBrakeTorque(0.1f);
    w.FixedUpdate();
    EXPECT_FLOAT_EQ(wc.brakeTorque(), 150.0f);
    w.SetBrakeTorque(0.0f);
    w.FixedUpdate();
    EXPECT_FLOAT_EQ(wc.brakeTorque(), 0.0f);
}

// After an anti-lock release the brake comes back at once to 70 % of the torque that locked the
// wheel and ramps on from there; a pedal let go meanwhile starts the ramp from nothing again.
TEST_F(WheelTest, AntiLockReleaseDropsAtOnceAndReappliesFromTheLockingTorque) {
    TestCar car = BuildCar();
    Wheel& w = *car.wheels[FL];
    engine::WheelCollider& wc = *car.colliders[FL];
    w.SetBrakeTorque(1.0f);  // 1500 N·m asked
    // Twenty steps reach 1500 × (1 - 0.96^20), about 837 N·m, which becomes the locking torque for
    // the cases below.
    for (int step = 0; step < 20; ++step) w.FixedUpdate();
    const float locking = wc.brakeTorque();
    ASSERT_GT(locking, 500.0f);

    struct Case {
        const char* name;
        int releasedSteps;
        bool pedalLiftedBetween;
        float reapplyFrom;  // torque the ramp starts from on re-application
    };
    // With about 837 N·m at locking, re-application starts from 0.7 × 837 = 586, and the first
    // step adds 0.04 of the remaining 914, giving about 622. After a lifted pedal the same step
    // gives only 60.
    const Case cases[] = {
        {"one released step", 1, false, 0.7f * locking},
        {"several released steps", 4, false, 0.7f * locking},
        {"pedal lifted before re-application", 2, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the torque back to the locking value, since the previous case left another one on
        // the collider.
        wc.SetBrakeTorque(locking);
        for (int i = 0; i < c.releasedSteps; ++i) {
            // Requested again before each step. From the second pass the collider already reads 0,
            // so the wheel has to keep the torque of the first release and not overwrite it with
            // that 0.
            w.ReleaseBrakeForAntiLock();
            w.FixedUpdate();
            EXPECT_FLOAT_EQ(wc.brakeTorque(), 0.0f);
            EXPECT_FLOAT_EQ(w.RequestedBrakeTorque(), 0.0f);
        }
        if (c.pedalLiftedBetween) {
            // A pedal at zero for one step forgets the remembered locking torque.
            w.SetBrakeTorque(0.0f);
            w.FixedUpdate();
        }
        w.SetBrakeTorque(1.0f);
        w.FixedUpdate();
        EXPECT_NEAR(wc.brakeTorque(), c.reapplyFrom + (1500.0f - c.reapplyFrom) * 0.04f, 0.05f);
    }
    // A lighter pedal than the share asks for no more than the pedal.
    wc.SetBrakeTorque(locking);
    w.ReleaseBrakeForAntiLock();
    w.FixedUpdate();
    // The pedal asks for 150, below the 586 that the 70 % share would allow, so the smaller value
    // wins at once.
    w.SetBrakeTorque(0.1f);
    w.FixedUpdate();
    EXPECT_FLOAT_EQ(wc.brakeTorque(), 150.0f);
}

TEST_F(WheelTest, GroundConfigChangesStiffnessOnlyWhenADifferentConfigArrives) {
    TestCar car = BuildCar();
    Wheel& w = *car.wheels[FL];
    // The wheel compares which config it is given, not the values inside, so editing this one
    // later goes unnoticed until a different config arrives.
    auto icy = std::make_shared<GroundConfig>();
    icy->WheelStiffness = 0.2f;
    w.SetCurrentGroundConfig(icy);
    EXPECT_FLOAT_EQ(w.GroundStiffness(), 0.2f);
    // The same config again, even edited, or no config at all: the tyres keep their tuning.
    icy->WheelStiffness = 0.9f;
    w.SetCurrentGroundConfig(icy);
    EXPECT_FLOAT_EQ(w.GroundStiffness(), 0.2f);
    w.SetCurrentGroundConfig(nullptr);
    EXPECT_FLOAT_EQ(w.GroundStiffness(), 0.2f);
    // Airborne, the wheel falls back to the default ground and tunes both curves to it.
    w.FixedUpdate();
    const float stiffness = GroundDetection::GetDefaultGroundConfig()->WheelStiffness;
    EXPECT_FLOAT_EQ(w.GroundStiffness(), stiffness);
    EXPECT_FLOAT_EQ(car.colliders[FL]->forwardFriction().stiffness, stiffness);
    EXPECT_FLOAT_EQ(car.colliders[FL]->sidewaysFriction().stiffness, stiffness);
}

TEST_F(WheelTest, ResetClearsSlipsAndReturnsToTheDefaultGround) {
    TestCar car = BuildCar();
    Wheel& w = *car.wheels[RR];
    // Written by hand, so that the zeros after the reset cannot simply be left over from creation.
    w.CurrentForwardSlip = 0.7f;
    w.CurrentSidewaysSlip = 0.4f;
    w.SlipNormalized = 3.0f;
    // A new config differs from the default one, so the last check proves that the wheel really
    // switched back.
    w.SetCurrentGroundConfig(std::make_shared<GroundConfig>());
    // Goes through the vehicle, which also shows that its reset reaches the wheels.
    car.vehicle->ResetVehicle();
    EXPECT_EQ(w.CurrentForwardSlip, 0.0f);
    EXPECT_EQ(w.CurrentSidewaysSlip, 0.0f);
    EXPECT_EQ(w.SlipNormalized, 0.0f);
    EXPECT_EQ(w.CurrentGroundConfig(), GroundDetection::GetDefaultGroundConfig());
}

TEST_F(WheelTest, DamageTwistsTheModelsChildrenEvenWhenDead) {
    TestCar car = BuildCar();
    Wheel& w = *car.wheels[FR];
    // Limits each single hit, not the total: the request for 500 below counts as 60, and later
    // hits still add up.
    w.MaxDamage = 60.0f;
    engine::Transform* rim = car.views[FR]->GetChild(0);
    const Quaternion initial = rim->localRotation();
    std::vector<float> changes;
    w.OnChangeHealthAction += [&](float change) { changes.push_back(change); };

    w.SetDamage(20);  // 5° per 100 health: 1°
    EXPECT_NEAR(Quaternion::Angle(initial, rim->localRotation()), 1.0f, 0.01f);
    w.SetDamage(500);  // limited to 60: 3° more
    EXPECT_NEAR(Quaternion::Angle(initial, rim->localRotation()), 4.0f, 0.01f);
    // 100 - 20 - 60 = 20, so the next hit of 40 is enough to kill the wheel.
    EXPECT_FLOAT_EQ(w.Health, 20.0f);
    w.SetDamage(40);  // dies
    EXPECT_TRUE(w.IsDead());
    w.SetDamage(40);  // dead: no health change, but the model still twists
    // The twists add up to 1 + 3 + 2 + 2 = 8 degrees, the last 2 from the hit on the dead wheel.
    EXPECT_NEAR(Quaternion::Angle(initial, rim->localRotation()), 8.0f, 0.01f);
    // The third entry is -40 although only 20 health was left: listeners get the limited damage,
    // not the health really lost. The hit after death adds no entry.
    EXPECT_EQ(changes, (std::vector<float>{-20, -60, -40}));
    // The twist is about the model's up axis only.
    EXPECT_TRUE(rim->localRotation() == initial * Quaternion::AngleAxis(8.0f, Vector3::up()));
}

// The slips the assists read are the mean of the last reading and the new one, not the raw slip.
TEST_F(WheelTest, SlipsAreSmoothedOverTwoSteps) {
    TestCar car = BuildCar();
    Ground();
    // 0.8 s for the car to drop and settle, so that the wheel has contact and a slip to read.
    Frames(40);
    Wheel& w = *car.wheels[RL];
    ASSERT_TRUE(w.IsGrounded());
    int changed = 0;
    for (int i = 0; i < 10; ++i) {
        // The torque rises by 600 N·m per pass to keep the slip changing; with a steady slip the
        // raw value and the mean would agree and prove nothing.
        car.colliders[RL]->SetMotorTorque(600.0f * static_cast<float>(i));  // the wheel spins up
        // Must be read before the frame, which overwrites both. They are already smoothed values,
        // so an older reading loses half its weight with each step: 0.2 before and 0.6 raw give
        // 0.4.
        const float before = w.CurrentForwardSlip, beforeSide = w.CurrentSidewaysSlip;
        Frames(1);
        const float raw = std::abs(w.Hit.forwardSlip);
        EXPECT_NEAR(w.CurrentForwardSlip, (before + raw) * 0.5f, 1e-6f);
        EXPECT_NEAR(w.CurrentSidewaysSlip, (beforeSide + std::abs(w.Hit.sidewaysSlip)) * 0.5f, 1e-6f);
        // Uses the smoothed slip, divided by the slip at which the collider's forward curve peaks.
        EXPECT_NEAR(w.ForwardSlipNormalized,
                    w.CurrentForwardSlip / car.colliders[RL]->forwardFriction().extremumSlip, 1e-5f);
        changed += std::abs(raw - w.CurrentForwardSlip) > 1e-3f ? 1 : 0;
    }
    EXPECT_GT(changed, 3);  // the raw slip and its mean really differed
}

// A friction curve from data without a grip peak would make every normalised slip infinite.
TEST_F(WheelTest, FrictionCurveWithoutAPeakSlipGetsTheDefaultWithOneLine) {
    // Without a peak the result is 0 and not a division by zero; a normal curve gives 0.3 / 0.15 =
    // 2, twice the peak slip.
    EXPECT_FLOAT_EQ(Wheel::NormalizeSlip(0.3f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Wheel::NormalizeSlip(0.3f, 0.15f), 2.0f);
    engine::LogCapture log;
    engine::GameObject* root = engine::GameObject::Create("Car");
    root->SetActive(false);  // the data is read before the wheels wake, as a loader does
    root->AddComponent<engine::Rigidbody>()->SetMass(kMass);
    root->AddComponent<VehicleController>();
    std::vector<engine::WheelCollider*> colliders;
    for (const char* name : {"FL", "RR"}) {
        engine::GameObject* go = engine::GameObject::Create(name, root->transform());
        auto* wc = go->AddComponent<engine::WheelCollider>();
        // These are copies, so the edited curve has to be set back on the collider. FL gets a zero
        // forward peak and RR a negative sideways one, which covers both curves and both kinds of
        // bad value.
        engine::WheelFrictionCurve forward = wc->forwardFriction(), sideways = wc->sidewaysFriction();
        (std::string(name) == "FL" ? forward : sideways).extremumSlip = std::string(name) == "FL" ? 0.0f : -0.1f;
        wc->SetForwardFriction(forward);
        wc->SetSidewaysFriction(sideways);
        go->AddComponent<Wheel>();
        colliders.push_back(wc);
    }
    // Waking the wheels is what checks the curves. One error is expected per bad curve, in the
    // order the wheels were created, and the good curve beside it stays silent.
    root->SetActive(true);
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{"[FL] Wheel: forwardFriction.extremumSlip must be above 0, got 0; using 0.4",
                                        "[RR] Wheel: sidewaysFriction.extremumSlip must be above 0, got -0.1; "
                                        "using 0.2"}));
    EXPECT_FLOAT_EQ(colliders[0]->forwardFriction().extremumSlip, 0.4f);
    EXPECT_FLOAT_EQ(colliders[1]->sidewaysFriction().extremumSlip, 0.2f);
}

TEST_F(WheelTest, DeathDropsTheModelAsAFreeBodyAndRestorePutsItBack) {
    TestCar car = BuildCar();
    Ground();
    Frames(40);
    Wheel& w = *car.wheels[FL];
    engine::Transform* view = car.views[FL];
    engine::Transform* rim = view->GetChild(0);
    const Quaternion rimRotation = rim->localRotation();
    ASSERT_TRUE(w.IsGrounded());
    // Moves the wheel away from its mounting point, so that the position check after the restore
    // has something to undo.
    w.MoveObject({0, 0, 0.1f});

    w.SetDamage(1000);
    EXPECT_FALSE(w.IsGrounded());
    EXPECT_FALSE(w.enabled());
    EXPECT_FALSE(car.colliders[FL]->enabled());
    // The model leaves the car's hierarchy and gets a body with the wheel collider's mass, so it
    // moves on its own from here.
    EXPECT_EQ(view->parent(), nullptr);
    auto* body = view->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mass(), car.colliders[FL]->mass());
    EXPECT_TRUE(view->GetComponent<engine::MeshCollider>()->enabled());
    // Slip and contact are cleared with the death, so nothing that reads the wheel keeps acting on
    // its last ground hit.
    EXPECT_EQ(w.CurrentForwardSlip, 0.0f);
    EXPECT_EQ(w.Hit.collider.get(), nullptr);
    // The car keeps simulating with the wheel off; the dead wheel must not find the ground again.
    Frames(5);
    EXPECT_FALSE(w.IsGrounded());
    // The other wheels still stand.
    EXPECT_TRUE(car.vehicle->VehicleIsGrounded);

    w.RestoreObject();
    EXPECT_EQ(w.Health, 100.0f);
    EXPECT_TRUE(w.enabled());
    EXPECT_TRUE(car.colliders[FL]->enabled());
    // The substeps are checked again because the collider was disabled and enabled in between.
    EXPECT_EQ(car.colliders[FL]->substepsBelow(), 100);
    EXPECT_EQ(view->parent(), w.transform());
    EXPECT_FALSE(view->GetComponent<engine::MeshCollider>()->enabled());
    EXPECT_TRUE(w.transform()->localPosition() == w.LocalPositionAtCreation);
    EXPECT_TRUE(rim->localRotation() == rimRotation);
    // The added body is expected to be gone only after a frame, although the parent, the collider
    // and the pose are back at once.
    Frames(1);
    EXPECT_EQ(view->GetComponent<engine::Rigidbody>(), nullptr);
    Frames(3);
    EXPECT_TRUE(w.IsGrounded());
}

}  // namespace
}  // namespace curbside

namespace curbside {
namespace {

// Lean of a model about its forward axis, from where its right axis points (spin about the right
// axis leaves that alone).
float LeanOf(engine::Quaternion localRotation) {
    const engine::Vector3 r = localRotation * engine::Vector3::right();
    return std::atan2(r.y, r.x) * engine::Mathf::Rad2Deg;
}

// Fixture for tests of what is drawn. The camera stands behind the car and looks at it, since a
// wheel leaves its model alone while the car is not visible.
class WheelPoseTest : public testing::VehicleTest {
protected:
    void SetUp() override {
        // Must come first: the ground, camera and car below need a running engine.
        VehicleTest::SetUp();
        Ground();
        camera = CameraLookingAt({0, 3, -12}, {0, 0.5f, 0});
        car = BuildCar();
        Frames(40);  // settled, and the car has been seen
        ASSERT_TRUE(car.vehicle->VehicleIsVisible());
    }
    engine::Camera* camera = nullptr;
    testing::TestCar car;
};

TEST_F(WheelPoseTest, ModelLeansWithItsOwnSuspensionOrWithTheAxle) {
    Wheel& left = *car.wheels[testing::FL];
    Wheel& right = *car.wheels[testing::FR];
    for (Wheel* w : {&left, &right}) w->MaxSuspensionWheelAngle = 10.0f;
    struct Case {
        const char* what;
        bool dependent;
        float leftLean, rightLean;
    };
    // Left wheel compressed to 0.9, right to 0.6.
    const Case cases[] = {
        {"independent: each leans by its own travel, mirrored on the left", false, -4.0f, 1.0f},
        {"solid axle: both follow the difference", true, -1.5f, -1.5f},
    };
    for (const Case& c : cases) {
        left.DependentSuspension = right.DependentSuspension = c.dependent;
        // Both positions are set before either LateUpdate, because on a solid axle a wheel also
        // needs its partner's. No frame runs in between, as physics would replace the values.
        left.SuspensionPos = 0.9f;
        right.SuspensionPos = 0.6f;
        left.LateUpdate();
        right.LateUpdate();
        EXPECT_NEAR(LeanOf(left.WheelView->localRotation()), c.leftLean, 0.01f) << c.what;
        EXPECT_NEAR(LeanOf(right.WheelView->localRotation()), c.rightLean, 0.01f) << c.what;
    }
}

TEST_F(WheelPoseTest, HubFollowsSteerAndLeanButNotTheSpin) {
    // A right-hand wheel, so the expected lean has no mirrored sign.
    Wheel& w = *car.wheels[testing::FR];
    engine::GameObject* hub = engine::GameObject::Create("Hub", w.transform());
    w.WheelHub = hub->transform();
    w.MaxSuspensionWheelAngle = 6.0f;
    w.SetSteerAngle(20.0f);
    // 3 m/s on a 0.33 m radius is roughly 87 RPM, well above the 10 demanded below, so the spin is
    // real.
    car.rb->SetVelocity(car.root->transform()->forward() * 3.0f);
    Frames(10);
    ASSERT_GT(std::abs(w.RPM()), 10.0f);
    // The order matters: the wheel is steered first and the result then leaned about the car's
    // forward axis. The model has its spin multiplied on the right, about its own axle, and the
    // hub must equal the same product without it.
    const Quaternion leanAndSteer =
        Quaternion::AngleAxis((w.SuspensionPos - 0.5f) * 6.0f, Vector3::forward()) *
        Quaternion::AngleAxis(20.0f, Vector3::up());
    EXPECT_TRUE(hub->transform()->localRotation() == leanAndSteer);
    EXPECT_TRUE(w.WheelView->localRotation() ==
                leanAndSteer * Quaternion::AngleAxis(w.CurrentRotateAngle, Vector3::right()));
    EXPECT_TRUE(hub->transform()->localPosition() == w.WheelView->localPosition());
    // The spin angle wraps within one turn and does not grow with distance.
    EXPECT_GE(w.CurrentRotateAngle, 0.0f);
    EXPECT_LT(w.CurrentRotateAngle, 360.0f);
}

TEST_F(WheelPoseTest, ModelsAreLeftAloneWhileTheCarIsNotSeen) {
    // The camera stands at z = -12, so looking towards z = -40 turns it away from the car.
    camera->transform()->LookAt(Vector3(0, 3, -40));
    Frames(30);  // the next poll finds the car out of view
    ASSERT_FALSE(car.vehicle->VehicleIsVisible());
    Wheel& w = *car.wheels[testing::RL];
    const Vector3 before = w.WheelView->localPosition();
    const float spin = w.CurrentRotateAngle;
    car.rb->SetVelocity(car.root->transform()->forward() * 3.0f);
    Frames(10);
    // The wheel still turns physically; only the model's angle and position stand still.
    EXPECT_GT(std::abs(w.RPM()), 10.0f);
    EXPECT_EQ(w.CurrentRotateAngle, spin);
    EXPECT_TRUE(w.WheelView->localPosition() == before);
}

TEST_F(WheelPoseTest, LockedSlidingWheelsHeatUpAndLoseSideGrip) {
    // Strong enough to lock the wheels soon: the first ramp step alone is 0.04 × 20000 = 800 N·m.
    for (Wheel* w : car.wheels) w->MaxBrakeTorque = 20000.0f;
    car.rb->SetVelocity(car.root->transform()->forward() * 15.0f);
    Frames(2);
    for (Wheel* w : car.wheels) w->SetBrakeTorque(1.0f);
    Frames(50);  // one second of skidding
    for (Wheel* w : car.wheels) {
        ASSERT_TRUE(w->IsGrounded());
        EXPECT_TRUE(w->HasForwardSlip()) << w->name();
        EXPECT_GT(w->ForwardSlipNormalized, 2.0f) << w->name();
        // Heats at 0.1 per second from the step the slip passed the curve's tail.
        EXPECT_GT(w->WheelTemperature, 0.06f) << w->name();
        EXPECT_LE(w->WheelTemperature, 0.1f) << w->name();
        // With a normalised slip above 2 the sideways factor is at its floor of 0.3. The forward
        // curve keeps the full ground stiffness.
        EXPECT_NEAR(w->WheelCollider()->sidewaysFriction().stiffness, 0.3f * w->GroundStiffness(), 1e-5f);
        EXPECT_NEAR(w->WheelCollider()->forwardFriction().stiffness, w->GroundStiffness(), 1e-6f);
    }
    // Stopped and released, the tyres cool and regain their grip.
    for (Wheel* w : car.wheels) w->SetBrakeTorque(0.0f);
    // Four seconds, long enough for the temperature to reach exactly 0 and not just come near it.
    Frames(200);
    for (Wheel* w : car.wheels) {
        EXPECT_EQ(w->WheelTemperature, 0.0f) << w->name();
        EXPECT_NEAR(w->WheelCollider()->sidewaysFriction().stiffness, w->GroundStiffness(), 1e-6f);
    }
}

TEST_F(WheelPoseTest, AntiRollBarsHoldTheBodyFlatterUnderASideLoad) {
    // Runs the same load with a given bar strength and returns the body's tilt. Both runs share
    // one car, so it must settle again before the next one starts.
    auto rollUnder = [&](float bar) {
        for (Wheel* w : car.wheels) w->AntiRollBar = bar;
        float roll = 0.0f;
        for (int i = 0; i < 60; ++i) {
            // A steady rolling moment, as in a long corner.
            car.rb->AddRelativeTorque({0, 0, 4000.0f});
            Frames(1);
        }
        // The angle between the two up axes has no sign, so it measures the size of the tilt and
        // not its side. It is read while the load has only just ended.
        roll = Vector3::Angle(car.root->transform()->up(), Vector3::up());
        Frames(60);  // let it come back
        return roll;
    };
    const float without = rollUnder(0.0f);
    const float with = rollUnder(1.0f);
    // Makes sure that the load really rolled the car; otherwise the comparison below would only
    // compare noise.
    EXPECT_GT(without, 0.5f);
    EXPECT_LT(with, without * 0.95f);
}

}  // namespace
}  // namespace curbside
