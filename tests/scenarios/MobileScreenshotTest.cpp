// The on-screen controls drawn through OpenGL in the game on a 2400×1080 phone screen in mobile
// mode: each driving scheme with a thumb on the throttle, and the buttons panel open. Needs a
// display: ctest runs it under xvfb-run with the "display" label. The pictures stay in the build
// folder for people to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/ui/RectTransform.h"
#include "src/game/GameController.h"
#include "src/player/AccelerometerControls.h"
#include "src/player/ButtonControls.h"
#include "src/player/MobileButtonsPanel.h"
#include "src/player/MobileUI.h"
#include "src/player/SteerWheelControls.h"
#include "src/player/SteerWheelUI.h"
#include "tests/scenarios/GameTestSupport.h"
#include "tests/scenarios/ShotScenarioFixture.h"

namespace curbside {
namespace {

// Puts the mobile controls into a chosen state with injected touches and saves a picture of each.
// SetUp opens the game window and loads the scene, or stops early when the base fixture skips. A
// test then selects a scheme, holds fingers down without lifting them, runs frames so the state
// shows, and calls Shoot. Just one check reads pixels, comparing a pedal at rest and held; the
// others look at the wheel's angle, the panel's position and whether a picture was made.
class MobileScreenshot : public scenarios::ShotScenario {
protected:
    MobileScreenshot() : ShotScenario("curbside-mobile-shot") {}
    void SetUp() override {
        ShotScenario::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before anything uses the engine.
        if (IsSkipped())
            return;
        // Set before the game opens and the scene loads, so that both start in mobile mode.
        engine::Platform::SetMobile(true);
        ASSERT_NO_FATAL_FAILURE(OpenGame(kW, kH, 2));
        input_ = engine::InputSystem::current();
        ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
        engine_->RunFrames(2);
        game_ = GameController::Instance();
        ASSERT_NE(game_, nullptr);
        ui_ = game_->Player1()->GetComponentInChildren<MobileUI>(true);
        ASSERT_NE(ui_, nullptr);
        ASSERT_TRUE(ui_->gameObject()->activeInHierarchy());
    }
    void TearDown() override {
        // The game is closed while the flag is still set; the flag is then cleared for later tests
        // in the same process.
        ShotScenario::TearDown();
        engine::Platform::SetMobile(false);
    }

    static engine::Vector2 Centre(engine::Component* c) {
        return c->GetComponent<engine::RectTransform>()->worldRect().center();
    }
    void Tap(engine::Component* c) {
        // Finger 9 leaves 0 and 1 free for the thumbs that hold a pedal or the wheel.
        input_->TouchDown(9, Centre(c));
        engine_->RunFrames(1);
        input_->TouchUp(9, Centre(c));
        engine_->RunFrames(2);
    }
    void SelectScheme(int index) {
        for (int i = 0; i < 3 && ui_->SelectedIndex() != index; ++i) Tap(ui_->SelectNextControl);
        ASSERT_EQ(ui_->SelectedIndex(), index);
    }
    // The pedal under a thumb is drawn darker than it is at rest.
    static float Brightness(const engine::Texture2D& shot, engine::Vector2 p) {
        // Reads one pixel, with the position cut to whole numbers. The sum runs from 0 to 3 for
        // ordinary colours and serves only to compare two shots at the same point.
        const engine::Color c = shot.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
        return c.r + c.g + c.b;
    }

    static constexpr int kW = 2400, kH = 1080;
    engine::InputSystem* input_ = nullptr;
    GameController* game_ = nullptr;
    MobileUI* ui_ = nullptr;
};

TEST_F(MobileScreenshot, ButtonsWithTheThrottleHeldAndSteeringLeft) {
    auto* scheme = static_cast<ButtonControls*>(ui_->AllControls[0].get());
    // Taken before any finger is down, as the reference for the held pedal.
    auto rest = Shoot("mobile_buttons_rest.png");
    ASSERT_TRUE(rest);
    const engine::Vector2 gas = Centre(scheme->AccelerationBtn);
    input_->TouchDown(0, gas);
    input_->TouchDown(1, Centre(scheme->LeftSteerBtn));
    engine_->RunFrames(40);
    auto held = Shoot("mobile_buttons.png");
    ASSERT_TRUE(held);
    // Both shots are sampled at the same spot, 100 pixels above the pedal's centre, so the pedal's
    // own drawing is compared with itself.
    EXPECT_LT(Brightness(*held, gas + engine::Vector2{0, 100}), Brightness(*rest, gas + engine::Vector2{0, 100}))
        << "the held pedal shows it";
}

TEST_F(MobileScreenshot, TheSteeringWheelTurnedRight) {
    SelectScheme(1);
    auto* scheme = static_cast<SteerWheelControls*>(ui_->AllControls[1].get());
    SteerWheelUI* wheel = scheme->SteerWheelUI;
    input_->TouchDown(0, Centre(scheme->AccelerationBtn));
    const engine::Vector2 c = Centre(wheel);
    const float r = 0.4f * wheel->GetComponent<engine::RectTransform>()->worldRect().width;
    input_->TouchDown(1, c + engine::Vector2{0, r});
    engine_->RunFrames(1);
    for (int i = 1; i <= 9; ++i) {
        // Nine steps of 5 degrees take the finger from the top, 90 degrees, to 45. The turn is
        // clockwise, hence the -45 expected below.
        const float a = (90.0f - 5.0f * static_cast<float>(i)) * 3.14159265f / 180.0f;
        input_->TouchMove(1, c + engine::Vector2{r * std::cos(a), r * std::sin(a)});
        engine_->RunFrames(1);
    }
    // The finger stays on the rim, so the wheel must keep its angle through these frames and not
    // swing back.
    engine_->RunFrames(20);
    EXPECT_NEAR(wheel->CurrentSteerAngle(), -45.0f, 1.0f);
    EXPECT_TRUE(Shoot("mobile_wheel.png"));
}

TEST_F(MobileScreenshot, TiltWithTheButtonsPanelOpen) {
    SelectScheme(2);
    auto* scheme = static_cast<AccelerometerControls*>(ui_->AllControls[2].get());
    auto* panel = ui_->GetComponentInChildren<MobileButtonsPanel>();
    input_->TouchDown(0, Centre(scheme->AccelerationBtn));
    // A lean to the right of about 11.5 degrees, as 0.2 / 0.98 is its tangent.
    input_->SetAccelerometerReading({0.2f, 0.0f, -0.98f});
    engine_->RunFrames(1);
    EXPECT_TRUE(Shoot("mobile_tilt.png"));
    Tap(panel->OpenButton);
    // Gives the panel time to finish sliding; the next check wants OpenY exactly, so a panel still
    // on its way would fail.
    engine_->RunFrames(30);
    EXPECT_EQ(panel->GetComponent<engine::RectTransform>()->anchoredPosition().y, panel->OpenY);
    EXPECT_TRUE(Shoot("mobile_panel_open.png"));
}

}  // namespace
}  // namespace curbside
