// The settings screen and the game window drawn through OpenGL: the screen opened from the menu, its
// rebinding prompt, and the game after the window was resized while it ran. Needs a display: ctest
// runs it under xvfb-run with the "display" label.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/PlatformSubsystem.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlBackend.h"
#include "src/game/GameController.h"
#include "src/game/SettingsButton.h"
#include "src/game/SettingsScreen.h"
#include "tests/scenarios/GameTestSupport.h"
#include "tests/scenarios/ShotScenarioFixture.h"
#include "tests/support/ScreenshotProbe.h"

namespace curbside {
namespace {

using testsupport::SampleAround;

class SettingsScreenshot : public scenarios::ShotScenario {
protected:
    SettingsScreenshot() : ShotScenario("curbside-settings-shot") {}
    // A window of its own: resizable, with window events reaching the game, and no frame cap.
    void SetUp() override {
        ShotScenario::SetUp();
        if (IsSkipped())
            return;
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.forcedFrameTime = 0.02f});
        engine::WindowConfig wc;
        wc.width = 1280;
        wc.height = 720;
        wc.vSync = false;
        ASSERT_TRUE(engine::Application::OpenWindow(wc)) << "no GL 3.3 context on this display";
        engine::Application::SetTargetFrameRate(0);
        engine_->AddSubsystem<engine::PlatformSubsystem>();  // window events reach the game
        auto gl = std::make_unique<engine::GlBackend>();
        ASSERT_TRUE(gl->ok());
        render_ = &engine_->AddSubsystem<engine::RenderSystem>(std::move(gl));
        engine::QualitySettings::SetQualityLevel(3);
        scenarios::InstallGameSystems(*engine_);
    }
    void TearDown() override {
        ShotScenario::TearDown();
        engine::Application::SetTargetFrameRate(60);
        engine::Screen::SetSize(1280, 720);
    }
};

TEST_F(SettingsScreenshot, TheScreenFromTheMenuAndItsRebindingPrompt) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Menu"));
    engine_->RunFrames(5);
    auto buttons = engine::FindObjectsOfType<SettingsButton>();
    ASSERT_EQ(buttons.size(), 1u);
    SettingsScreen* screen = buttons[0]->Screen.get();
    ASSERT_NE(screen, nullptr);
    screen->Open();
    engine_->RunFrames(2);
    auto shot = Shoot("settings_screen.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 1280);
    // The dark window covers the showroom; the Back button is green.
    const auto back = SampleAround(*shot, {screen->BackButton->GetComponent<engine::RectTransform>()->worldRect().center().x,
                                           screen->BackButton->GetComponent<engine::RectTransform>()->worldRect().center().y, 0});
    EXPECT_GT(back.g, back.r) << back;

    screen->BeginRebind(2, BindingSlot::Key2);
    engine_->RunFrames(1);
    auto prompt = Shoot("settings_rebind_prompt.png");
    ASSERT_TRUE(prompt);
    EXPECT_LT(SampleAround(*prompt, {100, 100, 0}).luma(), SampleAround(*shot, {100, 100, 0}).luma() + 1e-3f)
        << "the prompt dims the screen behind it";
}

TEST_F(SettingsScreenshot, TheGameFollowsAResizedWindowAtOnce) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
    engine_->RunFrames(40);
    SDL_SetWindowSize(engine::Application::window(), 960, 600);
    engine_->RunFrames(3);
    ASSERT_EQ(engine::Screen::width(), 960);
    ASSERT_EQ(engine::Screen::height(), 600);
    auto shot = Shoot("settings_resized_game.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 960);
    EXPECT_EQ(shot->height(), 600);
    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const engine::Vector3 car =
        camera->WorldToScreenPoint(game->PlayerCar1()->transform()->position() + engine::Vector3{0, 0.8f, 0});
    EXPECT_NEAR(car.x, 480.0f, 60.0f) << "the camera's view is the new window's";

    // The pause panel, with its way to the settings.
    game->ShowPauseMenu();
    engine_->RunFrames(1);
    auto paused = Shoot("settings_pause_panel.png");
    ASSERT_TRUE(paused);
    EXPECT_LT(SampleAround(*paused, {60, 300, 0}).luma(), SampleAround(*shot, {60, 300, 0}).luma());
}

}  // namespace
}  // namespace curbside
