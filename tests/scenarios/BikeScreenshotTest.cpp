// The motorbike in the game: leaning through the first bend of Twisty Trail and riding a wheelie from
// its start. The regular run rides headless; under xvfb-run ("display" label) the same rides are drawn
// through OpenGL and written to PNGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/render/RenderFrame.h"
#include "src/game/GameController.h"
#include "src/vehicles/BikeController.h"
#include "src/vehicles/CarScriptedControl.h"
#include "tests/scenarios/GameTestSupport.h"
#include "tests/scenarios/ShotWindow.h"

namespace curbside {
namespace {

constexpr int kTwistyTrail = 16;

class BikeScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = std::getenv("CURBSIDE_DISPLAY_TESTS") != nullptr;
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        dataDir_ =
            std::filesystem::temp_directory_path() / ("curbside-bike-shot-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir_);
        engine::PlayerPrefs::SetDataDirectory(dataDir_);
        engine::PlayerPrefs::SetInt(GameController::kCurrentLevelKey, kTwistyTrail);
        if (display_) {
            engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.forcedFrameTime = 0.02f});
            render_ = scenarios::OpenShotWindow(*engine_, 1280, 720);
            ASSERT_NE(render_, nullptr);
            engine::QualitySettings::SetQualityLevel(2);
        } else {
            engine_ = std::make_unique<engine::Engine>(
                engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
            render_ = &engine_->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        }
        scenarios::InstallGameSystems(*engine_);

        ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
        engine_->RunFrames(20);
        game_ = GameController::Instance();
        ASSERT_NE(game_, nullptr);
        // The level's motorbike stands beside the start; the next-car key takes the player onto it.
        for (int i = 0; i < 4 && !dynamic_cast<BikeController*>(game_->PlayerCar1()); ++i) game_->SetNextCar();
        bike_ = dynamic_cast<BikeController*>(game_->PlayerCar1());
        ASSERT_NE(bike_, nullptr);
        // The rider's hands are a scripted control, so the run is the same every time.
        control_ = bike_->gameObject()->AddComponent<CarScriptedControl>();
        bike_->CarControl = control_;
        engine_->RunFrames(60);  // the camera settles behind the bike
    }
    void TearDown() override {
        engine_.reset();
        if (display_)
            engine::Application::CloseWindow();
        std::filesystem::remove_all(dataDir_);
    }
    // The frame as a PNG under the build folder; nothing without a display.
    std::shared_ptr<engine::Texture2D> Shoot(const std::string& name) {
        if (!display_)
            return nullptr;
        const std::string path = std::string(CURBSIDE_BINARY_DIR) + "/" + name;
        EXPECT_TRUE(render_->RequestScreenshot(path));
        engine_->RunFrames(1);
        EXPECT_TRUE(render_->screenshotOk());
        return engine::Texture2D::Load(path);
    }
    float NoseUp() const {
        return std::asin(std::clamp(bike_->transform()->forward().y, -1.0f, 1.0f)) * engine::Mathf::Rad2Deg;
    }
    // Where the bike's seat is on the screen.
    engine::Vector3 BikeOnScreen() const {
        return engine::Camera::main()->WorldToScreenPoint(bike_->transform()->TransformPoint({0, 0.8f, 0}));
    }

    bool display_ = false;
    std::unique_ptr<engine::Engine> engine_;
    engine::RenderSystem* render_ = nullptr;
    std::filesystem::path dataDir_;
    GameController* game_ = nullptr;
    BikeController* bike_ = nullptr;
    CarScriptedControl* control_ = nullptr;
};

TEST_F(BikeScreenshot, LeaningThroughTheFirstBend) {
    // Up to speed down the opening straight, past the cones, to where the first bend turns right.
    const engine::Vector3 start = bike_->transform()->position();
    control_->Values.acceleration = 1.0f;
    for (int i = 0; i < 500 && (bike_->transform()->position() - start).magnitude() < 22.0f; ++i) {
        control_->Values.acceleration = bike_->CurrentSpeed < 13.0f ? 1.0f : 0.3f;
        engine_->RunFrames(1);
        ASSERT_FALSE(bike_->InCrash) << "step " << i << " at " << bike_->CurrentSpeed << " m/s";
    }
    control_->Values.acceleration = 0.35f;
    control_->Values.horizontal = 0.8f;
    for (int i = 0; i < 150 && bike_->Lean() > -20.0f && !bike_->InCrash; ++i) {
        engine_->RunFrames(1);
    }
    EXPECT_LT(bike_->Lean(), -20.0f) << "leaning right into the bend";
    EXPECT_FALSE(bike_->InCrash);
    if (!Shoot("bike_lean.png"))
        return;
    const engine::Vector3 seat = BikeOnScreen();
    EXPECT_NEAR(seat.x, 640.0f, 200.0f) << "the bike is in the view";
    EXPECT_GT(seat.z, 0.0f);
}

TEST_F(BikeScreenshot, AWheelieFromTheStart) {
    control_->Values.acceleration = 1.0f;
    control_->Values.pitch = -1.0f;
    for (int i = 0; i < 150 && NoseUp() < 12.0f; ++i) engine_->RunFrames(1);
    EXPECT_GE(NoseUp(), 12.0f);
    EXPECT_FALSE(bike_->FrontWheel()->IsGrounded());
    if (!display_)
        return;
    // Seen from the side, where a wheelie shows: the camera leaves the chase rig for this frame.
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    engine::Transform* bike = bike_->transform();
    const engine::Vector3 target = bike->TransformPoint({0, 0.7f, 0});
    const engine::Vector3 eye = target - bike->right() * 5.0f + engine::Vector3(0, 0.6f, 0);
    camera->transform()->SetParent(nullptr, true);
    camera->transform()->SetPositionAndRotation(eye, engine::Quaternion::LookRotation(target - eye));
    ASSERT_TRUE(Shoot("bike_wheelie.png"));
    const engine::Vector3 seat = BikeOnScreen();
    EXPECT_NEAR(seat.x, 640.0f, 200.0f) << "the bike is in the view";
}

}  // namespace
}  // namespace curbside
