#include "src/vehicles/Wheel.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "engine/core/LogCapture.h"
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
    engine::LogCapture log;
    engine::GameObject* loose = engine::GameObject::Create("Loose");
    loose->AddComponent<engine::WheelCollider>();
    loose->AddComponent<Wheel>();
    EXPECT_EQ(log.errors(), std::vector<std::string>{"[Wheel] Parents without CarController"});
    Frames(1);
    EXPECT_EQ(loose->GetComponent<Wheel>(), nullptr);
    EXPECT_NE(loose->GetComponent<engine::WheelCollider>(), nullptr);
}

TEST_F(WheelTest, CreationCapturesPoseSubstepsAndGround) {
    TestCar car = BuildCar();
    for (int i = 0; i < 4; ++i) {
        Wheel* w = car.wheels[i];
        EXPECT_EQ(w->Vehicle.get(), car.vehicle);
        EXPECT_EQ(w->WheelCollider(), car.colliders[i]);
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
    front.SteerPercent = -0.5f;      // steers opposite, at half the angle

    front.SetSteerAngle(30);
    rear.SetSteerAngle(30);
    EXPECT_FLOAT_EQ(car.colliders[FL]->steerAngle(), -15.0f);
    EXPECT_FLOAT_EQ(car.colliders[RL]->steerAngle(), 0.0f);

    front.SetMotorTorque(200, false);
    rear.SetMotorTorque(300, false);
    EXPECT_FLOAT_EQ(car.colliders[FL]->motorTorque(), 0.0f);
    EXPECT_FLOAT_EQ(car.colliders[RL]->motorTorque(), 300.0f);
    front.SetMotorTorque(-50, true);
    EXPECT_FLOAT_EQ(car.colliders[FL]->motorTorque(), -50.0f);

    front.SetBrakeTorque(0.5f);
    EXPECT_FLOAT_EQ(front.RequestedBrakeTorque(), 750.0f);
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
        w.FixedUpdate();
        expected += (1500.0f - expected) * 0.04f;  // BrakeSpeed 2 × 0.02 s of the gap per step
        EXPECT_NEAR(wc.brakeTorque(), expected, 1e-2f) << step;
    }
    EXPECT_LT(wc.brakeTorque(), 400.0f);
    w.SetBrakeTorque(0.1f);
    w.FixedUpdate();
    EXPECT_FLOAT_EQ(wc.brakeTorque(), 150.0f);
    w.SetBrakeTorque(0.0f);
    w.FixedUpdate();
    EXPECT_FLOAT_EQ(wc.brakeTorque(), 0.0f);
}

TEST_F(WheelTest, GroundConfigChangesStiffnessOnlyWhenADifferentConfigArrives) {
    TestCar car = BuildCar();
    Wheel& w = *car.wheels[FL];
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
    w.CurrentForwardSlip = 0.7f;
    w.CurrentSidewaysSlip = 0.4f;
    w.SlipNormalized = 3.0f;
    w.SetCurrentGroundConfig(std::make_shared<GroundConfig>());
    car.vehicle->ResetVehicle();
    EXPECT_EQ(w.CurrentForwardSlip, 0.0f);
    EXPECT_EQ(w.CurrentSidewaysSlip, 0.0f);
    EXPECT_EQ(w.SlipNormalized, 0.0f);
    EXPECT_EQ(w.CurrentGroundConfig(), GroundDetection::GetDefaultGroundConfig());
}

TEST_F(WheelTest, DamageTwistsTheModelsChildrenEvenWhenDead) {
    TestCar car = BuildCar();
    Wheel& w = *car.wheels[FR];
    w.MaxDamage = 60.0f;
    engine::Transform* rim = car.views[FR]->GetChild(0);
    const Quaternion initial = rim->localRotation();
    std::vector<float> changes;
    w.OnChangeHealthAction += [&](float change) { changes.push_back(change); };

    w.SetDamage(20);  // 5° per 100 health: 1°
    EXPECT_NEAR(Quaternion::Angle(initial, rim->localRotation()), 1.0f, 0.01f);
    w.SetDamage(500);  // limited to 60: 3° more
    EXPECT_NEAR(Quaternion::Angle(initial, rim->localRotation()), 4.0f, 0.01f);
    EXPECT_FLOAT_EQ(w.Health, 20.0f);
    w.SetDamage(40);  // dies
    EXPECT_TRUE(w.IsDead());
    w.SetDamage(40);  // dead: no health change, but the model still twists
    EXPECT_NEAR(Quaternion::Angle(initial, rim->localRotation()), 8.0f, 0.01f);
    EXPECT_EQ(changes, (std::vector<float>{-20, -60, -40}));
    // The twist is about the model's up axis only.
    EXPECT_TRUE(rim->localRotation() == initial * Quaternion::AngleAxis(8.0f, Vector3::up()));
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
    w.MoveObject({0, 0, 0.1f});

    w.SetDamage(1000);
    EXPECT_FALSE(w.IsGrounded());
    EXPECT_FALSE(w.enabled());
    EXPECT_FALSE(car.colliders[FL]->enabled());
    EXPECT_EQ(view->parent(), nullptr);
    auto* body = view->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mass(), car.colliders[FL]->mass());
    EXPECT_TRUE(view->GetComponent<engine::MeshCollider>()->enabled());
    EXPECT_EQ(w.CurrentForwardSlip, 0.0f);
    EXPECT_EQ(w.Hit.collider.get(), nullptr);
    Frames(5);
    EXPECT_FALSE(w.IsGrounded());
    // The other wheels still stand.
    EXPECT_TRUE(car.vehicle->VehicleIsGrounded);

    w.RestoreObject();
    EXPECT_EQ(w.Health, 100.0f);
    EXPECT_TRUE(w.enabled());
    EXPECT_TRUE(car.colliders[FL]->enabled());
    EXPECT_EQ(car.colliders[FL]->substepsBelow(), 100);
    EXPECT_EQ(view->parent(), w.transform());
    EXPECT_FALSE(view->GetComponent<engine::MeshCollider>()->enabled());
    EXPECT_TRUE(w.transform()->localPosition() == w.LocalPositionAtCreation);
    EXPECT_TRUE(rim->localRotation() == rimRotation);
    Frames(1);
    EXPECT_EQ(view->GetComponent<engine::Rigidbody>(), nullptr);
    Frames(3);
    EXPECT_TRUE(w.IsGrounded());
}

}  // namespace
}  // namespace curbside
