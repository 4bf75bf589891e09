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

    // Degrees the bike's nose points above the horizon.
    float PitchUp() const {
        const engine::Vector3 f = bike->transform()->forward();
        return std::asin(std::clamp(f.y, -1.0f, 1.0f)) * engine::Mathf::Rad2Deg;
    }
    float UprightTilt() const { return engine::Vector3::Angle(bike->transform()->up(), engine::Vector3::up()); }

    std::unique_ptr<engine::Engine> engine_;
    BikeController* bike = nullptr;
    CarScriptedControl* control = nullptr;
    engine::Rigidbody* rb = nullptr;
};

TEST_F(BikeScenario, Explore) {
    Frames(50);
    printf("rest: tilt %.2f pos %.3f %.3f %.3f grounded %d %d lean %.2f\n", UprightTilt(),
           bike->transform()->position().x, bike->transform()->position().y, bike->transform()->position().z,
           bike->FrontWheel()->IsGrounded(), bike->RearWheel()->IsGrounded(), bike->Lean());
    control->Values.acceleration = 1.0f;
    for (int i = 0; i < 400; ++i) {
        Frames(1);
        if (i >= 80 && i < 115) {
            engine::Vector3 w = bike->transform()->InverseTransformDirection(rb->angularVelocity());
            engine::Vector3 lv = bike->transform()->InverseTransformDirection(rb->velocity());
            printf("   i %d steer %.3f wloc %.3f %.3f %.3f vloc %.3f %.3f %.3f slipF %.4f slipR %.4f\n", i, bike->CurrentSteerAngle, w.x, w.y, w.z, lv.x, lv.y, lv.z, bike->FrontWheel()->Hit.sidewaysSlip, bike->RearWheel()->Hit.sidewaysSlip);
        }
        if (i % 5 == 0)
            printf("acc %d v %.2f pitch %.2f lean %.2f target %.2f va %.2f yawrate %.3f pos %.2f %.2f %.2f crash %d g %d%d\n", i,
                   bike->CurrentSpeed, PitchUp(), bike->Lean(), bike->TargetLean(), bike->VelocityAngle,
                   rb->angularVelocity().y, bike->transform()->position().x, bike->transform()->position().y,
                   bike->transform()->position().z, bike->InCrash, bike->FrontWheel()->IsGrounded(),
                   bike->RearWheel()->IsGrounded());
        if (bike->CurrentSpeed > 15.0f || bike->InCrash) break;
    }
    control->Values.acceleration = 0.3f;
    printf("at speed %.2f tilt %.2f gear %d x %.2f\n", bike->CurrentSpeed, UprightTilt(), bike->CurrentGear(),
           bike->transform()->position().x);
    control->Values.horizontal = 1.0f;
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        if (i % 10 == 0)
            printf("t %d v %.2f va %.2f lean %.2f target %.2f steer %.2f yaw %.3f crash %d grounded %d%d\n", i,
                   bike->CurrentSpeed, bike->VelocityAngle, bike->Lean(), bike->TargetLean(), bike->CurrentSteerAngle,
                   rb->angularVelocity().y, bike->InCrash, bike->FrontWheel()->IsGrounded(),
                   bike->RearWheel()->IsGrounded());
    }
}

}  // namespace
}  // namespace curbside
