#pragma once
// What every screenshot scenario starts from: skipped outside display runs (ctest starts them under
// xvfb-run with CURBSIDE_DISPLAY_TESTS set), the shipped content through a fresh asset store, a
// scratch data directory of the case's own where the scenario saves, and frames written as PNGs
// beside the build. OpenGame adds the engine, the window and the game's systems.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "src/game/GameController.h"
#include "src/player/CameraController.h"
#include "src/player/CarControllerInput.h"
#include "src/player/InitializePlayer.h"
#include "tests/scenarios/GameTestSupport.h"
#include "tests/scenarios/ShotWindow.h"
#include "tests/support/ScreenshotProbe.h"
#include "tests/support/TempDir.h"

namespace curbside::scenarios {

class ShotScenario : public ::testing::Test {
protected:
    // `dataStem`: the name the scratch data directory starts with; empty: the data directory is left
    // as it is (the scenario saves nothing).
    explicit ShotScenario(std::string dataStem = {}) : dataStem_(std::move(dataStem)) {}

    void SetUp() override {
        if (!testsupport::DisplayTestsEnabled())
            GTEST_SKIP() << "display test: runs under xvfb-run";
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        if (!dataStem_.empty()) {
            dataDir_ = testsupport::UniqueTempPath(dataStem_);
            std::filesystem::remove_all(dataDir_);
            engine::PlayerPrefs::SetDataDirectory(dataDir_);
        }
    }
    void TearDown() override {
        engine_.reset();
        engine::Application::CloseWindow();
        if (!dataDir_.empty())
            std::filesystem::remove_all(dataDir_);
    }

    // The engine at a fixed 50 frames a second drawing into a width × height window at that quality
    // level, with the game's systems. A fatal failure when the display has no GL 3.3.
    void OpenGame(int width, int height, int quality) {
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.forcedFrameTime = 0.02f});
        render_ = OpenShotWindow(*engine_, width, height);
        ASSERT_NE(render_, nullptr);
        engine::QualitySettings::SetQualityLevel(quality);
        InstallGameSystems(*engine_);
    }

    // Steps the player's view button until the camera rig shows a first-person preset (a fatal
    // failure when none comes up).
    void SwitchToCockpit(GameController& game) {
        auto* input = game.Player1()->GetComponentInChildren<CarControllerInput>();
        auto* rig = game.Player1()->GetComponentInChildren<CameraController>();
        ASSERT_NE(input, nullptr);
        ASSERT_NE(rig, nullptr);
        for (std::size_t i = 0; i < rig->CameraPresets.size(); ++i) {
            if (rig->ActivePreset() && rig->ActivePreset()->IsFirstPerson)
                break;
            input->ChangeView();
            engine_->RunFrames(1);
        }
        ASSERT_TRUE(rig->ActivePreset() && rig->ActivePreset()->IsFirstPerson) << "no cockpit view";
    }

    // The next frame as a PNG of that name under the build folder, read back.
    std::shared_ptr<engine::Texture2D> Shoot(const std::string& name) {
        const std::string path = std::string(CURBSIDE_BINARY_DIR) + "/" + name;
        EXPECT_TRUE(render_->RequestScreenshot(path));
        engine_->RunFrames(1);
        EXPECT_TRUE(render_->screenshotOk());
        return engine::Texture2D::Load(path);
    }

    std::unique_ptr<engine::Engine> engine_;
    engine::RenderSystem* render_ = nullptr;
    std::filesystem::path dataDir_;

private:
    std::string dataStem_;
};

}  // namespace curbside::scenarios
