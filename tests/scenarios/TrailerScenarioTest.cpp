// A car and the box trailer on the proving ground, headless at the game's fixed step: backing onto
// the hitch, pulling in the slack, towing through a slalom, braking hard, unhitching on a slope and
// overloading the hitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/LogCapture.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "src/effects/CarLighting.h"
#include "src/effects/LightObject.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/CarScriptedControl.h"
#include "src/vehicles/TrailerController.h"
#include "src/vehicles/Wheel.h"
#include "tests/support/HeadlessEngine.h"

namespace curbside {
namespace {

constexpr float kDt = 0.02f;

class TrailerScenario : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = testsupport::StartHeadlessEngine(kDt);
        engine::SceneLoader::Install();
        ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("ProvingGround"));
    }
    void TearDown() override { testsupport::StopHeadlessEngine(engine_); }
    void Frames(int n) { engine_->RunFrames(n); }

    // The car at `position` heading `yaw`, and the trailer behind it, lined up, `gap` metres from
    // hitch point to hitch point.
    void Spawn(engine::Vector3 position, float yaw, float gap) {
        Spawn(position, engine::Quaternion::Euler(0, yaw, 0), gap);
    }
    void Spawn(engine::Vector3 position, engine::Quaternion q, float gap) {
        car = SpawnTemplate("templates/cars/Hatchback", position, q)->GetComponent<CarController>();
        ASSERT_NE(car, nullptr);
        control = car->gameObject()->AddComponent<CarScriptedControl>();
        car->CarControl = control;
        const engine::Vector3 back = q * engine::Vector3::back();
        const float carHitch = -car->TrailerConnectorPosition->localPosition().z;
        engine::GameObject* go =
            SpawnTemplate("templates/trailers/BoxTrailer", position + back * (carHitch + gap + 1.95f), q);
        trailer = go->GetComponent<TrailerController>();
        ASSERT_NE(trailer, nullptr);
        Frames(60);  // both settle on their springs, the trailer on its leg
    }
    engine::GameObject* SpawnTemplate(const std::string& name, engine::Vector3 p, engine::Quaternion q) {
        engine::DataErrors errors;
        auto t = engine::Template::Load(name, errors);
        EXPECT_TRUE(t) << errors.ToString();
        return t ? engine::Instantiate(*t, p, q) : nullptr;
    }
    float HitchGap() const {
        return engine::Vector3::Distance(trailer->TrailerConnectorPosition->position(),
                                         car->TrailerConnectorPosition->position());
    }
    // Heading difference between car and trailer, degrees.
    float HitchYaw() const {
        const engine::Vector3 a = car->transform()->forward(), b = trailer->transform()->forward();
        return std::fabs(engine::Vector3::SignedAngle(engine::Vector3(a.x, 0, a.z), engine::Vector3(b.x, 0, b.z),
                                                      engine::Vector3::up()));
    }
    // Backs up gently until the car touches the hitch trigger; false when it never does.
    bool BackOntoHitch() {
        for (int i = 0; i < 400 && !car->CanConnectTrailer; ++i) {
            control->Values = {};
            control->Values.brakeReverse = car->CurrentSpeed > 1.0f ? 0.0f : 0.35f;
            Frames(1);
        }
        control->Values = {};
        control->Values.brakeReverse = 0.0f;
        control->Values.handBrake = true;
        Frames(40);
        control->Values.handBrake = false;
        return car->CanConnectTrailer;
    }
    // Backs on, hitches and waits for the slack to close.
    void Hitch() {
        ASSERT_TRUE(BackOntoHitch());
        car->TryConnectDisconnectTrailer();
        ASSERT_EQ(car->ConnectedTrailer.get(), trailer);
        Frames(150);
        ASSERT_NE(trailer->HitchJoint(), nullptr);
        ASSERT_EQ(trailer->HitchJoint()->linearLimit().limit, 0.0f);
    }

    std::unique_ptr<engine::Engine> engine_;
    CarController* car = nullptr;
    CarScriptedControl* control = nullptr;
    TrailerController* trailer = nullptr;
};

TEST(TrailerRules, SlackShrinksByItsShareAndSnapsShut) {
    // 1.5 m apart with ConnectSpeed 2 at 0.02 s: 4 % a step, then exactly 0 below 1 cm.
    float slack = 1.5f;
    EXPECT_NEAR(TrailerController::NextSlack(slack, 2.0f, kDt), 1.44f, 1e-5f);
    int steps = 0;
    while (slack > 0.0f && steps < 1000) {
        const float next = TrailerController::NextSlack(slack, 2.0f, kDt);
        if (next > 0.0f) {
            EXPECT_NEAR(next / slack, 0.96f, 1e-5f);
        }
        slack = next;
        ++steps;
    }
    EXPECT_EQ(slack, 0.0f);
    EXPECT_EQ(steps, 123);  // 1.5 × 0.96^n falls below 0.01 first at n = 123, which snaps to 0
    // A speed past one step's worth closes everything at once; none keeps it.
    EXPECT_EQ(TrailerController::NextSlack(1.0f, 100.0f, kDt), 0.0f);
    EXPECT_EQ(TrailerController::NextSlack(1.0f, 0.0f, kDt), 1.0f);
}

TEST_F(TrailerScenario, BackingOntoTheHitchLetsTheCommandHitchAndPullsInTheSlackWithoutAJump) {
    Spawn({0, 0.05f, 0}, 0, 1.2f);
    int raised = 0;
    car->OnConnectTrailer.Subscribe([&] { ++raised; }, this);
    // Free: full brakes, leg down.
    EXPECT_EQ(trailer->SupportTarget(), trailer->DisconnectedSupportPosition);
    EXPECT_EQ(trailer->Wheels[0]->RequestedBrakeTorque(), trailer->Wheels[0]->MaxBrakeTorque);
    ASSERT_TRUE(BackOntoHitch());
    EXPECT_EQ(car->NearestTrailer.get(), trailer);
    const float startGap = HitchGap();
    EXPECT_GT(startGap, 0.05f);
    const float startY = trailer->transform()->position().y;

    car->TryConnectDisconnectTrailer();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(trailer->ConnectedToCar.get(), car);
    ASSERT_NE(trailer->HitchJoint(), nullptr);
    EXPECT_NEAR(trailer->HitchJoint()->linearLimit().limit, startGap, 1e-4f);
    EXPECT_TRUE(trailer->AfterJointCreate);
    EXPECT_EQ(trailer->SupportTarget(), trailer->ConnectedSupportPosition);

    // The slack closes within 4 % a step (about 2.5 s from 1.5 m) and the trailer never leaps.
    float highest = startY, fastest = 0.0f;
    int steps = 0;
    while (trailer->HitchJoint() && trailer->HitchJoint()->linearLimit().limit > 0.0f && steps < 200) {
        Frames(1);
        ++steps;
        highest = std::max(highest, trailer->transform()->position().y);
        fastest = std::max(fastest, trailer->RB->velocity().magnitude());
    }
    EXPECT_LT(steps, 130);
    Frames(50);
    EXPECT_LT(HitchGap(), 0.05f);
    EXPECT_FALSE(trailer->AfterJointCreate);
    EXPECT_LT(highest - startY, 0.25f);
    EXPECT_LT(fastest, 3.0f);
    EXPECT_NEAR(trailer->TrailerSupportObject->transform()->localPosition().y,
                trailer->ConnectedSupportPosition.y, 1e-4f);
    car->OnConnectTrailer.UnsubscribeOwner(this);
}

TEST_F(TrailerScenario, TowsThroughASlalomAt60AndBrakesHardWithoutJackKnifing) {
    Spawn({0, 0.05f, -90}, 0, 0.6f);
    Hitch();
    // Up to 60 km/h on the straight, then weave on to the grass field beyond.
    control->Values = {};
    control->Values.acceleration = 1.0f;
    for (int i = 0; i < 1500 && car->CurrentSpeed < 60.0f / 3.6f; ++i) Frames(1);
    ASSERT_GE(car->CurrentSpeed, 60.0f / 3.6f);
    float worstYaw = 0.0f, worstGap = 0.0f;
    for (int i = 0; i < 300; ++i) {  // 6 s of slalom, a weave every 1.5 s
        control->Values.horizontal = std::sin(static_cast<float>(i) * kDt * engine::Mathf::PI / 1.5f) * 0.35f;
        control->Values.acceleration = car->CurrentSpeed < 60.0f / 3.6f ? 0.8f : 0.2f;
        Frames(1);
        worstYaw = std::max(worstYaw, HitchYaw());
        worstGap = std::max(worstGap, HitchGap());
    }
    EXPECT_EQ(car->ConnectedTrailer.get(), trailer);
    EXPECT_NE(trailer->HitchJoint(), nullptr);
    EXPECT_LT(worstGap, 0.1f);
    EXPECT_GT(worstYaw, 1.0f);   // it swings with the car…
    EXPECT_LT(worstYaw, 30.0f);  // …and follows it
    EXPECT_GT(trailer->CurrentSpeed, 12.0f);

    // A hard stop: the trailer brakes with the car and stays within the hitch's yaw limit.
    control->Values = {};
    control->Values.brakeReverse = 1.0f;
    worstYaw = 0.0f;
    bool braked = false;
    for (int i = 0; i < 300 && car->CurrentSpeed > 0.3f; ++i) {
        Frames(1);
        worstYaw = std::max(worstYaw, HitchYaw());
        braked = braked || trailer->Wheels[0]->RequestedBrakeTorque() > 0.5f * trailer->Wheels[0]->MaxBrakeTorque;
    }
    EXPECT_TRUE(braked);
    EXPECT_LT(car->CurrentSpeed, 0.5f);
    EXPECT_LT(worstYaw, trailer->JointConfig.HighAngularXLimit + 3.0f);
    EXPECT_LT(worstYaw, 30.0f);
    EXPECT_EQ(car->ConnectedTrailer.get(), trailer);
    EXPECT_LT(HitchGap(), 0.1f);
}

TEST_F(TrailerScenario, UnhitchedOnASlopeTheLegGoesDownAndTheTrailerStaysPut) {
    // A 10° ramp out on the grass, climbing along +z.
    const engine::Quaternion tilt = engine::Quaternion::Euler(-10, 0, 0);
    engine::GameObject* ramp = engine::GameObject::Create("TestRamp");
    ramp->transform()->SetPositionAndRotation({200, 0, -300}, tilt);
    ramp->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 60});
    const engine::Vector3 top = ramp->transform()->TransformPoint({0, 0.5f, 15});
    ASSERT_GT((ramp->transform()->TransformPoint({0, 0.5f, 20}) - top).y, 0.5f);  // it climbs
    Spawn(top + engine::Vector3(0, 0.08f, 0), tilt, 0.6f);
    ASSERT_GT(trailer->transform()->position().y, 1.0f);  // on the ramp, not beside it
    Hitch();
    control->Values = {};
    control->Values.handBrake = true;
    Frames(50);
    int raised = 0;
    car->OnConnectTrailer.Subscribe([&] { ++raised; }, this);
    car->TryConnectDisconnectTrailer();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(car->ConnectedTrailer.get(), nullptr);
    EXPECT_EQ(car->NearestTrailer.get(), trailer);  // the next command hitches it again
    EXPECT_EQ(trailer->ConnectedToCar.get(), nullptr);
    EXPECT_EQ(trailer->SupportTarget(), trailer->DisconnectedSupportPosition);
    Frames(2);
    EXPECT_EQ(trailer->HitchJoint(), nullptr);
    // The car drives on up the ramp and away; the trailer is left on the slope.
    control->Values = {};
    control->Values.acceleration = 0.6f;
    Frames(100);
    control->Values = {};
    control->Values.handBrake = true;
    const engine::Vector3 left = trailer->transform()->position();
    Frames(250);
    EXPECT_LT(engine::Vector3::Distance(trailer->transform()->position(), left), 0.05f);
    EXPECT_NEAR(trailer->TrailerSupportObject->transform()->localPosition().y,
                trailer->DisconnectedSupportPosition.y, 1e-4f);
    for (const engine::Ref<Wheel>& w : trailer->Wheels)
        EXPECT_EQ(w->RequestedBrakeTorque(), w->MaxBrakeTorque);

    // Without touching the trigger again, the command hitches the same trailer.
    car->TryConnectDisconnectTrailer();
    EXPECT_EQ(car->ConnectedTrailer.get(), trailer);
    EXPECT_EQ(raised, 2);
    car->OnConnectTrailer.UnsubscribeOwner(this);
}

TEST_F(TrailerScenario, AnOverloadedHitchBreaksAndUnhitchesOnTheNextStep) {
    Spawn({0, 0.05f, 0}, 0, 0.6f);
    Hitch();
    int raised = 0;
    car->OnConnectTrailer.Subscribe([&] { ++raised; }, this);
    // Yanked backward in one step: about 0.75 MN at the hitch holds, about 19 MN is far past
    // its 5 MN rating.
    ASSERT_EQ(trailer->JointConfig.BrakeForce, 5000000.0f);
    trailer->RB->AddForce(engine::Vector3(0, 0, -60.0f), engine::ForceMode::VelocityChange);
    Frames(3);
    ASSERT_NE(trailer->HitchJoint(), nullptr);
    EXPECT_EQ(raised, 0);
    trailer->RB->AddForce(engine::Vector3(0, 0, -1500.0f), engine::ForceMode::VelocityChange);
    Frames(3);
    EXPECT_EQ(trailer->HitchJoint(), nullptr);
    EXPECT_EQ(car->ConnectedTrailer.get(), nullptr);
    EXPECT_EQ(trailer->ConnectedToCar.get(), nullptr);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(trailer->SupportTarget(), trailer->DisconnectedSupportPosition);
    car->OnConnectTrailer.UnsubscribeOwner(this);
}

TEST_F(TrailerScenario, TheCommandWithNoTrailerNearOrOnAHitchThatIsNoTrailerDoesNothing) {
    Spawn({0, 0.05f, 0}, 0, 6.0f);  // the trailer far out of reach
    int raised = 0;
    car->OnConnectTrailer.Subscribe([&] { ++raised; }, this);
    car->TryConnectDisconnectTrailer();
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(car->CanConnectTrailer);
    EXPECT_EQ(car->ConnectedTrailer.get(), nullptr);
    EXPECT_EQ(trailer->ConnectedToCar.get(), nullptr);

    // A crate on the hitch layer: the car notices a hitch but there is nothing to tow.
    engine::GameObject* crate = engine::GameObject::Create("HitchCrate");
    crate->SetLayer(10);
    crate->transform()->SetPosition(car->TrailerConnectorPosition->position() + engine::Vector3(0, 0.3f, 0.6f));
    auto* rb = crate->AddComponent<engine::Rigidbody>();
    rb->SetIsKinematic(true);
    auto* box = crate->AddComponent<engine::BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize({1.0f, 1.0f, 1.0f});
    Frames(3);
    EXPECT_TRUE(car->CanConnectTrailer);
    EXPECT_EQ(car->NearestTrailer.get(), nullptr);
    car->TryConnectDisconnectTrailer();
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(car->ConnectedTrailer.get(), nullptr);
    car->OnConnectTrailer.UnsubscribeOwner(this);
}

TEST_F(TrailerScenario, TheCarsLightsDriveTheHitchedTrailersAndLetGoOnUnhitch) {
    Spawn({0, 0.05f, 0}, 0, 0.6f);
    CarLighting* carLights = car->GetComponentInChildren<CarLighting>();
    ASSERT_NE(carLights, nullptr);
    ASSERT_NE(trailer->CarLighting.get(), nullptr);
    auto lit = [&](CarLightType type) {
        const auto& lamps = trailer->CarLighting->Lights(type);
        return !lamps.empty() && std::all_of(lamps.begin(), lamps.end(), [](const auto& l) { return l->LightIsOn(); });
    };
    carLights->SwitchMainLights();  // on before the hitch: the trailer follows once hitched
    Frames(1);
    EXPECT_FALSE(lit(CarLightType::Main));
    Hitch();
    EXPECT_EQ(carLights->AdditionalLighting(), trailer->CarLighting.get());
    EXPECT_TRUE(lit(CarLightType::Main));
    carLights->TurnsEnable(TurnsStates::Left);
    Frames(1);
    EXPECT_TRUE(lit(CarLightType::TurnLeft));
    car->TryConnectDisconnectTrailer();
    EXPECT_EQ(carLights->AdditionalLighting(), nullptr);
    EXPECT_FALSE(lit(CarLightType::Main));
    EXPECT_FALSE(lit(CarLightType::TurnLeft));
}

}  // namespace
}  // namespace curbside
