// The OnFoot car park with the shipped templates: the character walks to a car, gets in with F,
// drives it off with the player's own controls, gets out with F and stands beside it. Run headless;
// the same walk under Xvfb (the "display" label) also writes two pictures into the build folder:
// on foot looking at a car, and just after getting out beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlBackend.h"
#include "src/player/PlayerController.h"
#include "src/player/SimpleCharacterController.h"
#include "src/vehicles/CarController.h"
#include "tests/scenarios/GameTestSupport.h"
#include "tests/scenarios/ShotWindow.h"

namespace curbside {
namespace {

using engine::KeyCode;
using engine::Vector3;

class OnFootScene : public ::testing::TestWithParam<bool> {
protected:
    bool display() const { return GetParam(); }

    void SetUp() override {
        if (display() && !std::getenv("CURBSIDE_DISPLAY_TESTS"))
            GTEST_SKIP() << "display test: runs under xvfb-run";
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("curbside-onfoot-" + std::to_string(::getpid()) + (display() ? "-gl" : "-null"));
        std::filesystem::remove_all(dataDir_);
        engine::PlayerPrefs::SetDataDirectory(dataDir_);
        engine::Platform::SetMobile(false);
        PlayerController::Instance = nullptr;
        engine_ = std::make_unique<engine::Engine>(
            engine::EngineOptions{.headless = !display(), .forcedFrameTime = 0.02f});
        if (display()) {
            render_ = scenarios::OpenShotWindow(*engine_, 1280, 720);
            ASSERT_NE(render_, nullptr);
            engine::QualitySettings::SetQualityLevel(2);
        }
        scenarios::InstallGameSystems(*engine_);
        input_ = engine::InputSystem::current();
        ASSERT_NE(input_, nullptr);
        ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("OnFoot"));
        engine_->RunFrames(2);
        auto all = engine::FindObjectsOfType<SimpleCharacterController>();
        ASSERT_EQ(all.size(), 1u);
        character_ = all.front();
    }
    void TearDown() override {
        engine_.reset();
        if (display())
            engine::Application::CloseWindow();
        std::filesystem::remove_all(dataDir_);
    }

    void Tap(KeyCode key) {
        input_->PressKey(key);
        engine_->RunFrames(1);
        input_->ReleaseKey(key);
        engine_->RunFrames(1);
    }
    void Hold(KeyCode key, int frames) {
        input_->PressKey(key);
        engine_->RunFrames(frames);
        input_->ReleaseKey(key);
    }
    void Shoot(const std::string& name) {
        if (!render_)
            return;
        const std::string path = std::string(CURBSIDE_BINARY_DIR) + "/" + name;
        EXPECT_TRUE(render_->RequestScreenshot(path));
        engine_->RunFrames(1);
        EXPECT_TRUE(render_->screenshotOk());
    }
    std::unique_ptr<engine::Engine> engine_;
    engine::RenderSystem* render_ = nullptr;
    engine::InputSystem* input_ = nullptr;
    SimpleCharacterController* character_ = nullptr;
    std::filesystem::path dataDir_;
};

TEST_P(OnFootScene, WalkToACarGetInDriveOffAndGetOutBesideIt) {
    engine::GameObject* coupeGo = engine::GameObject::Find("Coupe");
    ASSERT_NE(coupeGo, nullptr);
    CarController* coupe = coupeGo->GetComponent<CarController>();
    ASSERT_NE(coupe, nullptr);
    // Start: on the lot facing the bays, looking a little down.
    input_->AddMouseMovement({0, -120});
    engine_->RunFrames(2);
    const Vector3 start = character_->transform()->position();
    // Walk up to the coupe's tail (W for 1.4 s: the car stops it).
    Hold(KeyCode::W, 70);
    engine_->RunFrames(5);
    const Vector3 there = character_->transform()->position();
    EXPECT_GT(there.z, start.z + 2.5f);
    EXPECT_LT(there.z, 2.45f);  // stopped by the car, not inside it
    Shoot("onfoot_looking_at_car.png");
    // F gets in, and stays in (the same press does not get straight out again).
    Tap(KeyCode::F);
    engine_->RunFrames(10);
    PlayerController* player = PlayerController::Instance.get();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Vehicle(), coupe);
    EXPECT_TRUE(coupe->IsPlayerVehicle);
    EXPECT_FALSE(character_->gameObject()->activeSelf());
    // Drive it out of the bay backwards a little: the player's controls drive it.
    const Vector3 parked = coupe->transform()->position();
    Hold(KeyCode::S, 100);
    engine_->RunFrames(100);
    EXPECT_GT(Vector3::Distance(parked, coupe->transform()->position()), 0.5f);
    // Brake to a stop (the game's controls: W/S through the named bindings, Space the handbrake).
    Hold(KeyCode::Space, 80);
    engine_->RunFrames(20);
    // F again gets out: beside the car on its right (no steering wheel given), facing its way, on
    // the ground, and the camera back at the head.
    Tap(KeyCode::F);
    engine_->RunFrames(10);
    EXPECT_TRUE(character_->gameObject()->activeSelf());
    EXPECT_FALSE(player->gameObject()->activeSelf());
    EXPECT_FALSE(coupe->IsPlayerVehicle);
    const engine::Transform* ct = coupe->transform();
    const Vector3 rel = character_->transform()->position() - ct->position();
    EXPECT_GT(Vector3::Dot(rel, ct->right()), 0.9f);
    EXPECT_LT(std::abs(Vector3::Dot(rel, ct->forward())), 0.5f);
    Vector3 carForward = ct->forward();
    carForward.y = 0;
    EXPECT_GT(Vector3::Dot(character_->transform()->forward(), carForward.normalized()), 0.99f);
    EXPECT_EQ(character_->Camera->transform()->parent(), character_->CameraParent.get());
    // Turn a little left and down to see the car's flank beside it for the picture.
    input_->AddMouseMovement({-350, -150});
    engine_->RunFrames(10);
    Shoot("onfoot_after_getting_out.png");
}

INSTANTIATE_TEST_SUITE_P(, OnFootScene, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Drawn" : "Headless"; });

}  // namespace
}  // namespace curbside
