// The game scene when the window loses focus: the pause panel opens, the car and its sounds hold,
// and only the player's word resumes; the pause panel leads to the settings screen.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "src/game/GameController.h"
#include "src/game/SettingsButton.h"
#include "src/game/SettingsScreen.h"
#include "tests/scenarios/GameTestSupport.h"
#include "tests/support/TempDir.h"

namespace curbside {
namespace {

// Runs the Game scene in a headless engine and drives it only through simulated input: window
// events go to the event pump, mouse and key states to the input system. Frames are then stepped
// by hand, and the tests read the outcome from the game controller, the time scale and the audio
// playback. Nothing dispatched or tapped is checked until at least one frame has run. Time scale
// and data directory are set through static calls, so the fixture sets up and restores them around
// every test.
SDL_Event Focus(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

class GameFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        dataDir_ = testsupport::UniqueTempPath("curbside-focus");
        std::filesystem::remove_all(dataDir_);
        engine::PlayerPrefs::SetDataDirectory(dataDir_);
        // Each frame counts as 0.02 s whatever the real clock says, so the 20 frames run after
        // loading are 0.4 s of game time.
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine_->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        engine::Screen::SetSize(1280, 720);
        scenarios::InstallGameSystems(*engine_);
        engine::AudioSystem::Get();
        input_ = engine::InputSystem::current();
        // Parks the pointer outside the 1280 by 720 screen so that it rests on no control; Click
        // puts it back there afterwards.
        input_->SetMousePosition({-100, -100});
        ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
        engine_->RunFrames(20);
        game_ = GameController::Instance();
        ASSERT_NE(game_, nullptr);
    }
    void TearDown() override {
        // Gives focus back while the engine still exists, for a test that stopped early with the
        // window unfocused.
        engine::EventPump::Dispatch(Focus(true));
        engine_.reset();
        // A test that ends while paused leaves the scale at 0, and the next one would start with
        // time standing still.
        engine::Time::SetTimeScale(1.0f);
        std::filesystem::remove_all(dataDir_);
    }
    // Press and release get a frame each, so the interface sees the button go down and then up. A
    // missing RectTransform ends only this helper, not the calling test.
    void Click(engine::GameObject* go) {
        auto* rect = go->GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr);
        input_->SetMousePosition(rect->worldRect().center());
        input_->SetMouseButton(0, true);
        engine_->RunFrames(1);
        input_->SetMouseButton(0, false);
        engine_->RunFrames(1);
        input_->SetMousePosition({-100, -100});
    }

    std::unique_ptr<engine::Engine> engine_;
    // Borrowed, like game_: neither pointer may be used once engine_ is reset.
    engine::InputSystem* input_ = nullptr;
    GameController* game_ = nullptr;
    std::filesystem::path dataDir_;
};

TEST_F(GameFocusTest, LosingFocusPausesTheGameAndItsSoundsUntilThePlayerResumes) {
    std::vector<float> tone(8000, 0.25f);
    auto* hum = engine::GameObject::Create("Hum")->AddComponent<engine::AudioSource>();
    hum->SetClip(engine::AudioClip::Create("hum", 1, 8000, std::move(tone)));
    // Looping keeps the clip from running out, so isPlaying below can turn false only if something
    // stops the sound.
    hum->SetLoop(true);
    hum->Play();
    engine_->RunFrames(2);
    ASSERT_FALSE(game_->IsPaused());
    ASSERT_FALSE(hum->mainPlayback()->paused);

    engine::EventPump::Dispatch(Focus(false));
    engine_->RunFrames(1);
    EXPECT_TRUE(game_->IsPaused()) << "the pause panel opens";
    EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "the car holds";
    EXPECT_TRUE(hum->mainPlayback()->paused) << "its sounds hold";
    EXPECT_TRUE(hum->isPlaying()) << "held, not stopped";

    engine::EventPump::Dispatch(Focus(true));
    engine_->RunFrames(3);
    EXPECT_TRUE(game_->IsPaused()) << "coming back does not resume by itself";

    game_->HidePauseMenu();  // the player's Resume
    engine_->RunFrames(1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(hum->mainPlayback()->paused);
}

TEST_F(GameFocusTest, ThePausePanelOpensTheSettingsScreen) {
    auto buttons = engine::FindObjectsOfType<SettingsButton>(true);
    // Has to be an assertion that ends the test, because front() on an empty vector is undefined.
    ASSERT_EQ(buttons.size(), 1u) << "one settings button, in the pause panel";
    SettingsButton* button = buttons.front();
    EXPECT_EQ(button->transform()->parent(), game_->PauseMenu->transform());
    ASSERT_NE(button->Screen.get(), nullptr);

    game_->ShowPauseMenu();
    engine_->RunFrames(1);
    Click(button->gameObject());
    EXPECT_TRUE(button->Screen->IsOpen());

    // Escape leaves the settings screen first and the pause panel stays.
    input_->TapKey(engine::KeyCode::Escape);
    engine_->RunFrames(1);
    EXPECT_FALSE(button->Screen->IsOpen());
    EXPECT_TRUE(game_->IsPaused());
    // With the settings screen closed, the second Escape reaches the pause panel and ends the
    // pause.
    input_->TapKey(engine::KeyCode::Escape);
    engine_->RunFrames(1);
    EXPECT_FALSE(game_->IsPaused());
}

}  // namespace
}  // namespace curbside
