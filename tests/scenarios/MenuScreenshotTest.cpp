// The splash and the menu drawn through OpenGL: the splash with its bar, the menu with each car on
// the turntable, and the loading screen after play. Needs a display: ctest runs it under xvfb-run
// with the "display" label.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/sdk/ConsentInformation.h"
#include "engine/sdk/PushNotifications.h"
#include "engine/sdk/SdkOverlay.h"
#include "engine/sdk/SdkRuntime.h"
#include "src/game/Orb_LoadLevel.h"
#include "tests/scenarios/GameTestSupport.h"
#include "tests/support/ScreenshotProbe.h"
#include "tests/scenarios/ShotScenarioFixture.h"

namespace curbside {
namespace {

using testsupport::Rgb;
using testsupport::SampleAround;

class MenuScreenshot : public scenarios::ShotScenario {
protected:
    MenuScreenshot() : ShotScenario("curbside-menu-shot") {}
    void SetUp() override {
        ShotScenario::SetUp();
        if (IsSkipped())
            return;
        // A returning player: consent and notifications answered at an earlier launch.
        engine::PlayerPrefs::SetInt(engine::sdk::ConsentInformation::kAnswerKey, 1);
        engine::PlayerPrefs::SetInt(engine::sdk::PushNotifications::kAnswerKey, 1);
        ASSERT_NO_FATAL_FAILURE(OpenGame(1280, 720, 3));
    }
    static std::string Active() { return engine::SceneManager::GetActiveScene().name(); }
    static bool Orange(Rgb c) { return c.r > 0.7f && c.g > 0.35f && c.g < 0.7f && c.b < 0.3f; }
};

TEST_F(MenuScreenshot, TheSplashEveryVehicleAndTheLoadingScreen) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Splash"));
    engine_->RunFrames(20);
    auto splash = Shoot("menu_splash.png");
    ASSERT_TRUE(splash);
    // The bar, 600 pixels wide from x = 340 and 100 above the bottom, is filled at its left end and
    // empty at its right.
    EXPECT_TRUE(Orange(SampleAround(*splash, {350, 100, 0}))) << SampleAround(*splash, {350, 100, 0});
    EXPECT_FALSE(Orange(SampleAround(*splash, {890, 100, 0})));

    for (int i = 0; i < 150 && Active() != "Menu"; ++i) engine_->RunFrames(1);
    ASSERT_EQ(Active(), "Menu");
    auto loaders = engine::FindObjectsOfType<Orb_LoadLevel>();
    ASSERT_EQ(loaders.size(), 1u);
    Orb_LoadLevel* menu = loaders[0];
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const engine::Vector3 stand = camera->WorldToScreenPoint(engine::GameObject::Find("Stand/Showroom")
                                                                 ->transform()
                                                                 ->position() +
                                                             engine::Vector3{0, 0.7f, 0});
    EXPECT_NEAR(stand.x, 640.0f, 20.0f) << "the stand is in the middle of the view";
    for (int car = 0; car < 4; ++car) {
        SCOPED_TRACE(car);
        engine_->RunFrames(10);
        auto shot = Shoot("menu_car" + std::to_string(car) + ".png");
        ASSERT_TRUE(shot);
        // The car stands where the camera looks, brighter than the dark showroom behind it.
        const Rgb body = SampleAround(*shot, stand);
        const Rgb behind = SampleAround(*shot, {stand.x, 600, 0});
        EXPECT_GT(std::abs(body.luma() - behind.luma()) + std::abs(body.r - behind.r), 0.08f)
            << body << " vs " << behind;
        menu->SelectNextCar();
    }

    menu->LoadScene("Game");
    engine_->RunFrames(1);
    ASSERT_EQ(Active(), "Menu");
    // Play asked for an interstitial; the player closes it and finds the loading screen behind.
    engine::sdk::SdkOverlay& ads = engine::sdk::SdkRuntime::Current().overlay();
    EXPECT_EQ(ads.fullScreen(), engine::sdk::SdkOverlay::FullScreenKind::Interstitial);
    ads.CloseFullScreen();
    auto loading = Shoot("menu_loading.png");
    ASSERT_TRUE(loading);
    // The panel covers the turntable below the car, and its bar (600 pixels from x = 340) has started.
    EXPECT_LT(SampleAround(*loading, {640, 230, 0}).luma(), 0.1f) << "the loading screen covers the stand";
    EXPECT_TRUE(Orange(SampleAround(*loading, {360, 100, 0}))) << "its bar has started";
    EXPECT_FALSE(Orange(SampleAround(*loading, {900, 100, 0})));
}

}  // namespace
}  // namespace curbside
