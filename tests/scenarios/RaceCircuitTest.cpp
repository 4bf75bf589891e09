// The circuit race level: six AI opponents across the three cars and three skills, and the player's
// car under the autopilot, race the laps; every car finishes, none stands still for 10 s, the
// standings order the field, and the player's finish completes the level. Prints the lap times.
// CURBSIDE_RACE_LAPS shortens the race (the sanitizer pass runs one lap).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "src/ai/RaceAIControl.h"
#include "src/game/AutopilotSession.h"
#include "src/game/GameController.h"
#include "src/game/RaceController.h"
#include "src/hud/RaceStandingsUI.h"
#include "src/vehicles/CarController.h"
#include "tests/scenarios/GameTestSupport.h"

namespace curbside {
namespace {

// Runs a whole race without a window: a saved level number selects the circuit, an autopilot takes
// the player's car, and frames are stepped until all racers finish or a frame budget runs out.
// Setup order matters: the preference is written before the scene loads, the first frame brings up
// the race, and the lap count is changed before the second frame, after which the race must have
// started. Results are then read from the race's own racer records, printed, and checked per car
// and in finishing order.
constexpr int kCircuitLevel = 15;

class RaceCircuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        // The process id in the name keeps test processes running side by side out of each other's
        // preferences, and clearing the folder first drops what an earlier run with the same id
        // left behind.
        dataDir_ = std::filesystem::temp_directory_path() / ("curbside-race-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir_);
        engine::PlayerPrefs::SetDataDirectory(dataDir_);
        // Each frame is forced to 0.02 s of game time, so 50 frames make a second however fast the
        // machine is; the frame budget and the printed time rely on it.
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine_->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        scenarios::InstallGameSystems(*engine_);
    }
    void TearDown() override {
        // The engine goes first, so it is no longer running when its data folder is deleted.
        engine_.reset();
        std::filesystem::remove_all(dataDir_);
    }

    std::unique_ptr<engine::Engine> engine_;
    std::filesystem::path dataDir_;
};

TEST_F(RaceCircuitTest, SixAICarsAndThePlayerRaceTheLapsAndEveryCarFinishes) {
    engine::PlayerPrefs::SetInt(GameController::kCurrentLevelKey, kCircuitLevel);
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
    engine::GameObject::Create("Autopilot")->AddComponent<AutopilotSession>();
    engine_->RunFrames(1);
    RaceController* race = RaceController::Current();
    ASSERT_NE(race, nullptr) << "the circuit level brings its race";
    // The level's own lap count is checked before the environment variable may replace it.
    ASSERT_EQ(race->Laps, 3);
    if (const char* laps = std::getenv("CURBSIDE_RACE_LAPS"))
        race->Laps = std::max(1, std::atoi(laps));
    engine_->RunFrames(1);
    ASSERT_TRUE(race->started());
    ASSERT_EQ(race->RacerCount(), 7);
    // Sets drop repeats, so six opponents must still add up to three different skills and at least
    // three different cars.
    std::set<std::string> skills, cars;
    for (const RaceController::Racer& r : race->racers()) {
        ASSERT_TRUE(r.car);
        if (!r.player) {
            skills.insert(r.skill);
            // A car without a vehicle name is told apart by its object's name.
            cars.insert(r.car->VehicleName.empty() ? r.car->gameObject()->name() : r.car->VehicleName);
            EXPECT_NE(r.car->GetComponent<RaceAIControl>(), nullptr);
        }
    }
    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    for (const auto& c : game->AllCars) {
        if (c.get() != game->PlayerCar1()) {  // the autopilot drives the player's car through an AI of its own
            EXPECT_EQ(c->GetComponent<BaseAIControl>(), nullptr) << c->gameObject()->name() << ": N would switch into an opponent";
        }
    }
    EXPECT_EQ(skills.size(), 3u);
    EXPECT_GE(cars.size(), 3u);
    EXPECT_EQ(race->PlayerLap(), 1);
    EXPECT_EQ(race->PlayerPosition(), 7) << "the player starts at the back of the grid";

    int frames = 0;
    // 60 s plus 75 s a lap at 50 frames a second: three laps allow 50 * 285 = 14250 frames, one
    // lap 6750.
    const int maxFrames = 50 * (60 + 75 * race->Laps);
    // Running out of frames only ends the loop, so the table is still printed and shows which car
    // failed before the checks below report it.
    for (; frames < maxFrames && !race->AllFinished(); ++frames) engine_->RunFrames(1);

    std::vector<const RaceController::Racer*> order;
    // The order holds pointers to racers, not copies, so it is good only while the race and its
    // racers exist.
    race->Standings(order);
    std::printf("race of %d laps, %.1f s of game time\n", race->Laps, frames * 0.02f);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const RaceController::Racer& r = *order[i];
        std::string laps;
        for (float t : r.lapTimes) laps += " " + RaceStandingsUI::RaceTime(t);
        std::printf("%zu. %-13s %-16s %-15s finish %s  laps%s  longest stop %.1f s\n", i + 1, r.name.c_str(),
                    r.car ? r.car->gameObject()->name().c_str() : "-", r.skill.empty() ? "autopilot" : r.skill.c_str(),
                    r.finished ? RaceStandingsUI::RaceTime(r.finishTime).c_str() : "-", laps.c_str(), r.longestStop);
    }
    for (const RaceController::Racer& r : race->racers()) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(static_cast<int>(r.lapTimes.size()), race->Laps);
        EXPECT_LT(r.longestStop, 10.0f) << "stuck";
        if (const RaceAIControl* d = r.car ? r.car->GetComponent<RaceAIControl>() : nullptr) {
            EXPECT_EQ(d->ResetCount(), 0);
        }
    }
    // Comparing neighbours is enough to prove the whole order, and equal times are allowed.
    for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LE(order[i - 1]->finishTime, order[i]->finishTime);
    // The player's finish completed the level.
    EXPECT_EQ(game->CurrentLevel(), kCircuitLevel + 1);
}

}  // namespace
}  // namespace curbside
