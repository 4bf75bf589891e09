// What a frame of a level costs the GPU on the Low quality level (a phone): draw calls and triangles
// in the chase view, counted by the renderer itself, so it runs headless. A model or a level that
// grows past the budget fails here instead of on a phone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "src/game/GameController.h"
#include "tests/scenarios/GameTestSupport.h"

namespace curbside {
namespace {

struct Budget {
    int level;
    int draws;      // sub-mesh draws of the views plus shadow casters plus the sky
    int triangles;  // of the views' draws
};

class LookBudget : public ::testing::TestWithParam<Budget> {
protected:
    void SetUp() override {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("curbside-look-budget-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam().level));
        std::filesystem::remove_all(dataDir_);
        engine::PlayerPrefs::SetDataDirectory(dataDir_);
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        render_ = &engine_->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        engine::Screen::SetSize(1280, 720);
        scenarios::InstallGameSystems(*engine_);
    }
    void TearDown() override {
        engine_.reset();
        engine::QualitySettings::SetQualityLevel(2);
        std::filesystem::remove_all(dataDir_);
    }
    std::unique_ptr<engine::Engine> engine_;
    engine::RenderSystem* render_ = nullptr;
    std::filesystem::path dataDir_;
};

TEST_P(LookBudget, ChaseViewOnLowStaysWithinItsDrawsAndTriangles) {
    const Budget b = GetParam();
    engine::QualitySettings::SetQualityLevel(0);
    engine::PlayerPrefs::SetInt(GameController::kCurrentLevelKey, b.level);
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
    engine_->RunFrames(40);
    ASSERT_NE(GameController::Instance(), nullptr);
    const engine::RenderStats& s = render_->stats();
    const int draws = s.drawItems + s.shadowCasters + 1;
    RecordProperty("draws", draws);
    RecordProperty("triangles", s.triangles);
    std::printf("level %d on Low: %d draws (%d shadow), %d triangles\n", b.level, draws, s.shadowCasters,
                s.triangles);
    EXPECT_GT(s.drawItems, 0) << "nothing drawn: the count would pass for the wrong reason";
    EXPECT_LE(draws, b.draws) << "level " << b.level;
    EXPECT_LE(s.triangles, b.triangles) << "level " << b.level;
}

INSTANTIATE_TEST_SUITE_P(, LookBudget,
                         // Measured at 171 / 69k, 257 / 114k and 161 / 67k with still props merged: the
                         // budgets leave room for a few more props, not for another car's worth of draws.
                         ::testing::Values(Budget{1, 200, 80000}, Budget{2, 290, 130000}, Budget{13, 190, 80000}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
}  // namespace curbside
