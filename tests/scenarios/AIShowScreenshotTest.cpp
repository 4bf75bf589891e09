// The drift show and the pursuit drawn through OpenGL while the autopilot plays them: a drift car
// sliding through a corner seen from outside it, and a police car on the tail of the player's car
// seen from ahead of them. Needs a display: ctest runs it under xvfb-run with the "display" label.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlBackend.h"
#include "src/ai/DriftAIControl.h"
#include "src/ai/PursuitAIControl.h"
#include "src/game/AutopilotSession.h"
#include "src/game/GameController.h"
#include "src/game/LevelDrivers.h"
#include "src/game/LevelSet.h"
#include "src/player/CameraController.h"
#include "src/vehicles/CarController.h"
#include "tests/scenarios/GameTestSupport.h"
#include "tests/scenarios/ShotScenarioFixture.h"

namespace curbside {
namespace {

using engine::Vector3;

constexpr int kW = 640, kH = 360;

class AIShowScreenshot : public scenarios::ShotScenario {
protected:
    AIShowScreenshot() : ShotScenario("curbside-aishow-shot") {}
    void SetUp() override {
        ShotScenario::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(OpenGame(kW, kH, 1));
    }
    // Starts the level of that file with the autopilot driving; its drivers.
    LevelDrivers* Start(const std::string& file) {
        int number = 0;
        EXPECT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
        const LevelSet* set = engine::FindObjectOfType<LevelSet>();
        for (std::size_t i = 0; set && i < set->Files.size(); ++i)
            if (set->Files[i] == file)
                number = static_cast<int>(i) + 1;
        EXPECT_GT(number, 0) << file;
        if (number == 0)
            return nullptr;
        engine::PlayerPrefs::SetInt(GameController::kCurrentLevelKey, number);
        EXPECT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
        engine::GameObject::Create("Autopilot")->AddComponent<AutopilotSession>();
        engine_->RunFrames(2);
        GameController* game = GameController::Instance();
        return game ? game->Levels[static_cast<std::size_t>(number - 1)]->GetComponent<LevelDrivers>()
                    : nullptr;
    }
    // The main camera taken off the rig and put at `eye`, looking at `at`.
    static engine::Camera* Aim(Vector3 eye, Vector3 at) {
        GameController* game = GameController::Instance();
        if (auto* rig = game && game->Player1() ? game->Player1()->GetComponentInChildren<CameraController>()
                                                : nullptr)
            rig->SetEnabled(false);
        engine::Camera* camera = engine::Camera::main();
        if (camera) {
            camera->transform()->SetPosition(eye);
            camera->transform()->SetForward((at - eye).normalized());
        }
        return camera;
    }
    static bool OnScreen(engine::Camera* camera, Vector3 p) {
        const Vector3 s = camera->WorldToScreenPoint(p);
        return s.z > 0.0f && s.x > 0.0f && s.x < kW && s.y > 0.0f && s.y < kH;
    }

};

TEST_F(AIShowScreenshot, ADriftCarSlidesThroughACornerOfTheDriftShow) {
    LevelDrivers* drivers = Start("levels/19_DriftShow");
    ASSERT_TRUE(drivers && !drivers->cars().empty());
    CarController* car = drivers->cars().front().get();
    // Into its first corner, until it slides well sideways.
    int frames = 0;
    for (; frames < 50 * 20 && !(car->VelocityAngle > 35.0f && car->CurrentSpeed > 6.0f); ++frames)
        engine_->RunFrames(1);
    ASSERT_GT(car->VelocityAngle, 35.0f) << "no slide within 20 s";
    // From above the outside of the corner (the right of its travel, every corner a left-hander), a
    // little ahead, so the angle between nose and travel shows.
    const Vector3 at = car->transform()->position();
    Vector3 travel = car->RB->velocity();
    travel.y = 0.0f;
    travel = travel.normalized();
    const Vector3 right = Vector3::Cross(Vector3::up(), travel);
    engine::Camera* camera =
        Aim(at + right * 9.0f + travel * 5.0f + Vector3{0, 7.0f, 0}, at + Vector3{0, 0.6f, 0});
    ASSERT_NE(camera, nullptr);
    std::printf("drift show: shot at %.1f s, the car at %.1f m/s sliding %.0f° against its travel\n",
                frames * 0.02f, car->CurrentSpeed, car->VelocityAngle);
    auto shot = Shoot("aishow_drift.png");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(OnScreen(camera, at + Vector3{0, 0.6f, 0}));
    // The nose points well away from where the car goes.
    const Vector3 nose = camera->WorldToScreenPoint(at + car->transform()->forward() * 2.0f);
    const Vector3 ahead = camera->WorldToScreenPoint(at + travel * 2.0f);
    EXPECT_GT(std::fabs(nose.x - ahead.x) + std::fabs(nose.y - ahead.y), 10.0f);
}

TEST_F(AIShowScreenshot, APoliceCarOnTheTailOfThePlayersCar) {
    LevelDrivers* drivers = Start("levels/20_Pursuit");
    ASSERT_TRUE(drivers && !drivers->pursuers().empty());
    CarController* player = GameController::Instance()->PlayerCar1();
    ASSERT_NE(player, nullptr);
    PursuitAIControl* police = drivers->pursuers().front().get();
    // First the police car waiting at the roadside, its livery and light bar close up; then the
    // camera goes back to the rig.
    engine_->RunFrames(30);
    {
        const Vector3 q = police->transform()->position();
        const Vector3 f = police->transform()->forward(), r = police->transform()->right();
        engine::Camera* camera = Aim(q + f * 5.5f + r * 3.5f + Vector3{0, 2.2f, 0}, q + Vector3{0, 0.7f, 0});
        ASSERT_NE(camera, nullptr);
        ASSERT_TRUE(Shoot("aishow_police.png"));
        EXPECT_TRUE(OnScreen(camera, q + Vector3{0, 1.2f, 0}));
        EXPECT_TRUE(police->HandBrake()) << "waiting";
        GameController::Instance()->Player1()->GetComponentInChildren<CameraController>()->SetEnabled(true);
    }
    // Until the first police car chases close behind.
    auto behind = [&] {
        const Vector3 d = police->transform()->position() - player->transform()->position();
        return police->InPursuit() && d.magnitude() < 16.0f &&
               Vector3::Dot(d, player->transform()->forward()) < -4.0f && player->CurrentSpeed > 8.0f;
    };
    int frames = 0;
    for (; frames < 50 * 30 && !behind(); ++frames) engine_->RunFrames(1);
    ASSERT_TRUE(behind()) << "no police car on the tail within 30 s";
    // From ahead of the player's car and to one side, looking back between the two.
    const Vector3 p = player->transform()->position(), q = police->transform()->position();
    const Vector3 forward = player->transform()->forward();
    const Vector3 right = Vector3::Cross(Vector3::up(), forward);
    engine::Camera* camera =
        Aim(p + forward * 12.0f + right * 3.5f + Vector3{0, 2.6f, 0}, (p + q) * 0.5f + Vector3{0, 0.6f, 0});
    ASSERT_NE(camera, nullptr);
    std::printf("pursuit: shot at %.1f s, the police car %.1f m behind\n", frames * 0.02f,
                (p - q).magnitude());
    auto shot = Shoot("aishow_pursuit.png");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(OnScreen(camera, p + Vector3{0, 0.6f, 0}));
    EXPECT_TRUE(OnScreen(camera, q + Vector3{0, 0.6f, 0}));
    // The player's car is nearer the camera than the police car.
    EXPECT_LT(camera->WorldToScreenPoint(p).z, camera->WorldToScreenPoint(q).z);
}

}  // namespace
}  // namespace curbside
