// The game scene drawn through OpenGL: level 1 from the player's seat behind the car, then the
// level-complete panel. Needs a display: ctest runs it under xvfb-run with the "display" label.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/ui/InterfaceSetup.h"
#include "src/game/GameController.h"
#include "src/game/GameScenes.h"
#include "src/player/CameraController.h"
#include "src/player/CarControllerInput.h"
#include "tests/scenarios/GameTestSupport.h"
#include "tests/scenarios/ShotScenarioFixture.h"

namespace curbside {
namespace {

class GameScreenshot : public scenarios::ShotScenario {
protected:
    GameScreenshot() : ShotScenario("curbside-game-shot") {}
    void SetUp() override {
        ShotScenario::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(OpenGame(1280, 720, 3));
    }
    static float Luma(engine::Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
};

TEST_F(GameScreenshot, LevelOneFromBehindTheCarThenTheLevelCompletePanel) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
    engine_->RunFrames(40);  // the car settles on its springs
    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->PlayerCar1(), nullptr);

    auto view = Shoot("game_level1.png");
    ASSERT_TRUE(view);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const engine::Vector3 carOnScreen =
        camera->WorldToScreenPoint(game->PlayerCar1()->transform()->position() + engine::Vector3{0, 0.8f, 0});
    EXPECT_NEAR(carOnScreen.x, 640.0f, 80.0f) << "the car is in the middle of the view";
    const engine::Color sky = view->GetPixel(640, 700);
    EXPECT_GT(sky.b, sky.r) << "blue sky at the top";

    game->LevelSuccessfull();
    engine_->RunFrames(2);
    auto panel = Shoot("game_level_complete.png");
    ASSERT_TRUE(panel);
    // The shade darkens the whole view behind the window.
    EXPECT_LT(Luma(panel->GetPixel(60, 360)), Luma(view->GetPixel(60, 360)));
}

TEST_F(GameScreenshot, TheCockpitViewLooksOutFromTheDriversSeat) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
    engine_->RunFrames(40);
    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    CarController* car = game->PlayerCar1();
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(car->FirstPersonCameraPos);
    ASSERT_NO_FATAL_FAILURE(SwitchToCockpit(*game));
    engine_->RunFrames(90);  // the soft move into the seat

    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const engine::Vector3 eye = car->FirstPersonCameraPos->position();
    EXPECT_LT((camera->transform()->position() - eye).magnitude(), 0.35f)
        << "the camera sits at the driver's eye";
    auto shot = Shoot("game_cockpit.png");
    ASSERT_TRUE(shot);
    // Through the windscreen: the road ahead lies below the horizon and the sky above it, not the
    // inside of the car.
    const engine::Vector3 ahead = camera->WorldToScreenPoint(eye + car->transform()->forward() * 30.0f);
    EXPECT_NEAR(ahead.x, 640.0f, 200.0f);
    EXPECT_GT(ahead.z, 0.0f);
    const engine::Color sky = shot->GetPixel(640, 690);
    EXPECT_GT(sky.b, sky.r) << "sky through the top of the windscreen";
}

}  // namespace
}  // namespace curbside
