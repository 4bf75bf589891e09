// The motorbike on the proving ground, ridden by plain control values one physics step per frame:
// standing up from rest, leaning through a turn, wheelies and stoppies, air control, crashes and the
// slow reverse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "src/vehicles/BikeController.h"
#include "src/vehicles/CarScriptedControl.h"
#include "src/vehicles/Wheel.h"
#include "tests/support/HeadlessEngine.h"

namespace curbside {
namespace {

constexpr float kDt = 0.02f;

class BikeScenario : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = testsupport::StartHeadlessEngine(kDt);
        engine::SceneLoader::Install();
        ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("ProvingGround"));
        engine::DataErrors errors;
        auto t = engine::Template::Load("templates/bikes/Motorbike", errors);
        ASSERT_TRUE(t) << errors.ToString();
        engine::GameObject* go = engine::Instantiate(*t, {0, 0.05f, 0}, engine::Quaternion::identity());
        ASSERT_NE(go, nullptr);
        bike = go->GetComponent<BikeController>();
        ASSERT_NE(bike, nullptr);
        control = go->AddComponent<CarScriptedControl>();
        bike->CarControl = control;
        rb = bike->RB.get();
        ASSERT_NE(rb, nullptr);
        ASSERT_NE(bike->FrontWheel(), nullptr);
        ASSERT_NE(bike->RearWheel(), nullptr);
    }
    void TearDown() override { testsupport::StopHeadlessEngine(engine_); }
    void Frames(int n) { engine_->RunFrames(n); }
    // A fresh proving ground and bike, for the next case of a table.
    void Restart() {
        TearDown();
        SetUp();
    }

    // Degrees the bike's nose points above the horizon.
    float PitchUp() const {
        const engine::Vector3 f = bike->transform()->forward();
        return std::asin(std::clamp(f.y, -1.0f, 1.0f)) * engine::Mathf::Rad2Deg;
    }
    float UprightTilt() const { return engine::Vector3::Angle(bike->transform()->up(), engine::Vector3::up()); }

    // Full throttle until the bike rides at `speed` (m/s); false when it never gets there.
    bool AccelerateTo(float speed) {
        control->Values = {};
        control->Values.acceleration = 1.0f;
        for (int i = 0; i < 1500 && bike->CurrentSpeed < speed; ++i) Frames(1);
        return bike->CurrentSpeed >= speed;
    }
    // One step with the throttle set to keep `speed`.
    void RideAt(float speed) {
        control->Values.acceleration = std::clamp(0.3f + (speed - bike->CurrentSpeed) * 0.5f, 0.0f, 1.0f);
        Frames(1);
    }
    engine::Vector3 LocalAngularVelocity() const {
        return bike->transform()->InverseTransformDirection(rb->angularVelocity());
    }

    std::unique_ptr<engine::Engine> engine_;
    BikeController* bike = nullptr;
    CarScriptedControl* control = nullptr;
    engine::Rigidbody* rb = nullptr;
};

TEST_F(BikeScenario, StandsUprightFromRestAndStaysUprightRidingStraight) {
    Frames(100);
    EXPECT_LT(UprightTilt(), 0.5f) << "standing on its two wheels";
    EXPECT_TRUE(bike->FrontWheel()->IsGrounded() && bike->RearWheel()->IsGrounded());
    EXPECT_NEAR(bike->Lean(), 0.0f, 0.5f);
    ASSERT_TRUE(AccelerateTo(20.0f));
    float worstLean = 0.0f;
    for (int i = 0; i < 150; ++i) {
        RideAt(20.0f);
        worstLean = std::max(worstLean, std::abs(bike->Lean()));
    }
    EXPECT_LT(worstLean, 1.0f);
    EXPECT_LT(std::abs(bike->transform()->position().x), 0.5f) << "kept to the straight";
    EXPECT_FALSE(bike->InCrash);
    EXPECT_GE(bike->CurrentGear(), 2) << "the gearbox shifts as on a car";
}

// Steering at 15 m/s: the bike leans into the turn (right is a negative lean) and holds close to
// the lean its controller aims for.
TEST_F(BikeScenario, LeansIntoATurnAtFifteenMetresASecondAndHoldsTheTargetLean) {
    for (const float steer : {0.7f, -0.7f}) {
        if (steer < 0.0f)
            Restart();
        ASSERT_TRUE(AccelerateTo(15.0f));
        control->Values.horizontal = steer;
        float error = 0.0f, lean = 0.0f, target = 0.0f;
        int n = 0;
        for (int i = 0; i < 200; ++i) {
            RideAt(15.0f);
            if (i >= 100) {
                error += std::abs(bike->Lean() - bike->TargetLean());
                lean += bike->Lean();
                target += bike->TargetLean();
                ++n;
            }
        }
        lean /= n;
        target /= n;
        EXPECT_LT(steer * lean, -10.0f) << "steer " << steer << ": leaning into the turn, lean " << lean;
        EXPECT_LT(error / n, 3.0f) << "steer " << steer << ": lean " << lean << " against target " << target;
        EXPECT_GT(steer * rb->angularVelocity().y, 0.1f) << "turning the way it is steered";
        EXPECT_FALSE(bike->InCrash);
    }
}

TEST_F(BikeScenario, WeightBackOnFullThrottleLiftsTheFrontWheelAndItComesBackDown) {
    Frames(50);
    control->Values.acceleration = 1.0f;
    control->Values.pitch = -1.0f;
    int steps = 0;
    for (; steps < 80 && PitchUp() < 10.0f; ++steps) {
        Frames(1);
        ASSERT_TRUE(bike->RearWheel()->IsGrounded()) << "step " << steps << ": the rear wheel drives on";
    }
    EXPECT_GE(PitchUp(), 10.0f) << "nose up after " << steps << " steps";
    EXPECT_FALSE(bike->FrontWheel()->IsGrounded());
    // Sitting up and rolling off the throttle sets the front wheel down again.
    control->Values = {};
    Frames(100);
    EXPECT_TRUE(bike->FrontWheel()->IsGrounded() && bike->RearWheel()->IsGrounded());
    EXPECT_LT(UprightTilt(), 3.0f);
    EXPECT_FALSE(bike->InCrash);
    // Sitting upright, the same throttle keeps both wheels down.
    Restart();
    Frames(50);
    control->Values.acceleration = 1.0f;
    float nose = 0.0f;
    for (int i = 0; i < 100; ++i) {
        Frames(1);
        nose = std::max(nose, PitchUp());
    }
    EXPECT_LT(nose, 4.0f);
}

TEST_F(BikeScenario, WeightForwardOnHardBrakingLiftsTheRearWheel) {
    ASSERT_TRUE(AccelerateTo(14.0f));
    control->Values = {};
    control->Values.brakeReverse = 1.0f;
    control->Values.pitch = 1.0f;
    float lowestNose = 0.0f;
    int rearInAir = 0;
    for (int i = 0; i < 150 && bike->CurrentSpeed > 0.5f; ++i) {
        Frames(1);
        lowestNose = std::min(lowestNose, PitchUp());
        rearInAir += bike->RearWheel()->IsGrounded() ? 0 : 1;
    }
    EXPECT_LT(lowestNose, -5.0f);
    EXPECT_GT(rearInAir, 5);
    EXPECT_LT(UprightTilt(), 45.0f) << "not thrown over the bars";
    EXPECT_FALSE(bike->InCrash);
}

TEST_F(BikeScenario, InTheAirPitchAndSteeringTurnTheBike) {
    // High above the ground, falling: each step adds MaxPitchAngularInAir × dt of pitch rate per
    // unit of Pitch, and as much yaw rate per unit of steering.
    rb->SetPosition({0, 30, 0});
    Frames(2);
    ASSERT_FALSE(bike->VehicleIsGrounded);
    control->Values.pitch = 1.0f;
    control->Values.horizontal = -1.0f;
    const engine::Vector3 before = LocalAngularVelocity();
    const float yawBefore = rb->angularVelocity().y;
    Frames(10);
    const float perStep = bike->Bike.MaxPitchAngularInAir * kDt;
    EXPECT_NEAR(LocalAngularVelocity().x - before.x, 10 * perStep, 0.1f * perStep * 10);
    EXPECT_NEAR(rb->angularVelocity().y - yawBefore, -10 * perStep, 0.1f * perStep * 10);
    Frames(20);
    EXPECT_LT(PitchUp(), -15.0f) << "the nose went down";
}

TEST_F(BikeScenario, AHardSideImpactCrashesTheBikeOnceAndAResetRidesAgain) {
    ASSERT_TRUE(AccelerateTo(8.0f));
    int crashes = 0;
    bike->OnCrashAction.Subscribe([&] { ++crashes; });
    // A heavy block flying into the bike's side.
    engine::DataErrors errors;
    auto block = engine::Template::Load("templates/props/ConcreteBlock", errors);
    ASSERT_TRUE(block) << errors.ToString();
    // Turned end on (2 m across the bike's path), flying level with the bike's hull.
    const engine::Vector3 side =
        bike->transform()->position() + bike->transform()->right() * 4.0f + engine::Vector3(0, 0.2f, 0);
    engine::GameObject* go = engine::Instantiate(
        *block, side, bike->transform()->rotation() * engine::Quaternion::AngleAxis(90.0f, engine::Vector3::up()));
    ASSERT_NE(go, nullptr);
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->SetMass(3000.0f);
    body->SetUseGravity(false);
    body->SetVelocity(rb->velocity() - bike->transform()->right() * 25.0f);
    for (int i = 0; i < 50 && !bike->InCrash; ++i) RideAt(8.0f);
    ASSERT_TRUE(bike->InCrash);
    EXPECT_TRUE(bike->BlockControl);
    Frames(150);
    EXPECT_EQ(crashes, 1);
    EXPECT_GT(UprightTilt(), 50.0f) << "without the rider's lean control it falls over";
    bike->ResetVehicle();
    EXPECT_FALSE(bike->InCrash);
    EXPECT_FALSE(bike->BlockControl);
    engine::Destroy(go);
    Frames(100);
    EXPECT_LT(UprightTilt(), 2.0f);
    EXPECT_FALSE(bike->InCrash);
}

TEST_F(BikeScenario, KnockedOntoItsSideItCountsAsACrash) {
    Frames(50);
    int crashes = 0;
    bike->OnCrashAction.Subscribe([&] { ++crashes; });
    // Laid over to 80° without any hard knock, the wheels still on the ground.
    rb->SetRotation(engine::Quaternion::AngleAxis(80.0f, engine::Vector3::forward()));
    rb->SetPosition(bike->transform()->position() + engine::Vector3(-0.2f, 0.05f, 0));
    for (int i = 0; i < 10 && !bike->InCrash; ++i) Frames(1);
    EXPECT_TRUE(bike->InCrash);
    EXPECT_EQ(crashes, 1);
}

// Rolling backward on the ground at 6 m/s is a crash, at 4 m/s it is not.
TEST_F(BikeScenario, RollingBackTooFastIsACrash) {
    for (const float speed : {4.0f, 6.0f}) {
        if (speed > 5.0f)
            Restart();
        Frames(50);
        control->Values = {};
        rb->SetVelocity(-bike->transform()->forward() * speed);
        bike->PrevVelocity = bike->transform()->InverseTransformDirection(rb->velocity());
        Frames(2);
        EXPECT_EQ(bike->InCrash, speed > 5.0f) << speed << " m/s backward";
    }
}

TEST_F(BikeScenario, SlowReverseBacksItUpAtThreeMetresASecond) {
    Frames(50);
    control->Values.brakeReverse = 1.0f;
    float fastestGain = 0.0f, previous = 0.0f;
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        const float back = -bike->transform()->InverseTransformDirection(rb->velocity()).z;
        if (bike->CurrentGear() == -1)
            fastestGain = std::max(fastestGain, back - previous);
        previous = back;
    }
    EXPECT_EQ(bike->CurrentGear(), -1);
    EXPECT_NEAR(previous, bike->Bike.TargetReverseSpeed, 0.15f);
    EXPECT_LE(fastestGain, 5.0f * kDt + 0.02f) << "at most 5 m/s²";
    EXPECT_LT(bike->transform()->position().z, -3.0f);
    EXPECT_LT(UprightTilt(), 2.0f);
    EXPECT_FALSE(bike->InCrash);
}

}  // namespace
}  // namespace curbside
