// The drift show and the pursuit levels played by the autopilot: the drift cars lap the circuit
// sliding through its corners while the player's car drives its lap; the police cars notice the
// player's car as it comes by, chase it to the finish and stay on its tail. The levels are found by
// file, so their numbers may move.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "src/ai/DriftAIControl.h"
#include "src/ai/PursuitAIControl.h"
#include "src/ai/RaceAIControl.h"
#include "src/game/AutopilotSession.h"
#include "src/game/GameController.h"
#include "src/game/LevelDrivers.h"
#include "src/game/LevelFile.h"
#include "src/game/LevelObjects.h"
#include "src/game/LevelSet.h"
#include "src/vehicles/CarController.h"
#include "tests/scenarios/GameTestSupport.h"

namespace curbside {
namespace {

// Plays two shipped levels in a headless engine, with the autopilot at the wheel, and judges how
// the AI cars behaved. The fixture gives each test its own engine and an emptied data folder;
// Start looks up a level by file, saves its number and reloads the game scene on it, and Drivers
// then fetches that level's AI cars, so it must come second. Each test steps one frame at a time
// until the current level changes or a time cap runs out, gathering extremes per car on the way.
// The checks on those extremes come after the loop.
class DriftShowPursuitLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        // The process id keeps test processes running side by side out of each other's folders.
        dataDir_ = std::filesystem::temp_directory_path() / ("curbside-aishow-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir_);
        engine::PlayerPrefs::SetDataDirectory(dataDir_);
        // A fixed 0.02 s a frame makes 50 frames one second; the frame caps and printed times
        // below count on it.
        engine_ = std::make_unique<engine::Engine>(
            engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine_->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        scenarios::InstallGameSystems(*engine_);
    }
    void TearDown() override {
        // The engine goes first, so its systems have shut down before their data folder is
        // deleted.
        engine_.reset();
        std::filesystem::remove_all(dataDir_);
    }
    // Starts the level of that file with the autopilot driving; its level number, 0 when absent.
    int Start(const std::string& file) {
        // The scene is loaded twice: this first time only to reach its LevelSet and turn the file
        // into a number.
        EXPECT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
        engine_->RunFrames(1);
        GameController* game = GameController::Instance();
        int number = 0;
        const LevelSet* set = engine::FindObjectOfType<LevelSet>();
        // Files counts from 0 and levels from 1, so index 18 is level 19.
        for (std::size_t i = 0; set && i < set->Files.size(); ++i)
            if (set->Files[i] == file)
                number = static_cast<int>(i) + 1;
        EXPECT_GT(number, 0) << file << " is not in the level set";
        // EXPECT_GT reports a missing file but does not stop the function, so this return does;
        // callers assert that the number is above 0.
        if (!game || number == 0)
            return 0;
        // The number has to be saved before the second load, which starts the game on the stored
        // level.
        engine::PlayerPrefs::SetInt(GameController::kCurrentLevelKey, number);
        EXPECT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
        // Created after the second load, so that the autopilot belongs to the scene that is
        // played.
        engine::GameObject::Create("Autopilot")->AddComponent<AutopilotSession>();
        engine_->RunFrames(2);
        return number;
    }
    // Needs a number of at least 1: 0 would turn into a huge index once cast to size_t.
    static LevelDrivers* Drivers(int number) {
        GameController* game = GameController::Instance();
        return game ? game->Levels[static_cast<std::size_t>(number - 1)]->GetComponent<LevelDrivers>()
                    : nullptr;
    }

    std::unique_ptr<engine::Engine> engine_;
    std::filesystem::path dataDir_;
};

TEST_F(DriftShowPursuitLevelTest, DriftShowTheDriftCarsSlideRoundWhileThePlayersCarDrivesItsLap) {
    const int number = Start("levels/19_DriftShow");
    ASSERT_GT(number, 0);
    LevelDrivers* drivers = Drivers(number);
    ASSERT_NE(drivers, nullptr);
    // An ASSERT, because widest and furthest have exactly three slots, indexed by the car's place
    // in this list.
    ASSERT_EQ(drivers->cars().size(), 3u);
    std::vector<DriftAIControl*> drift;
    std::vector<float> startProgress, widest(3, 0.0f), furthest(3, 0.0f);
    for (const auto& car : drivers->cars()) {
        drift.push_back(car->GetComponent<DriftAIControl>());
        ASSERT_NE(drift.back(), nullptr);
        ASSERT_TRUE(drift.back()->Started());
        startProgress.push_back(drift.back()->ProgressDistance);
        EXPECT_FALSE(car->CompareTag("Player")) << "an AI car does not finish the level for the player";
    }
    GameController* game = GameController::Instance();
    for (const auto& c : game->AllCars)
        EXPECT_EQ(c->GetComponent<DriftAIControl>(), nullptr) << "not the player's to switch to";
    const LevelFile* file =
        game->Levels[static_cast<std::size_t>(number - 1)]->GetComponent<LevelObjects>()->level();
    ASSERT_NE(file, nullptr);
    int frames = 0;
    // Finishing moves the game on to another level, which ends the loop; otherwise it gives up
    // after 6000 frames, 120 s.
    for (; frames < 50 * 120 && game->CurrentLevel() == number; ++frames) {
        engine_->RunFrames(1);
        for (std::size_t i = 0; i < drift.size(); ++i) {
            // Near standstill the direction of the velocity says nothing about a slide, so slower
            // samples are left out.
            if (drift[i]->Car()->CurrentSpeed > 3.0f)
                widest[i] = std::max(widest[i], std::fabs(drift[i]->Car()->VelocityAngle));
            // Nearest fills both values, but only the distance from the line is used.
            float along = 0.0f, gap = 0.0f;
            file->line().Nearest(drift[i]->transform()->position(), along, gap);
            furthest[i] = std::max(furthest[i], gap);
        }
    }
    std::printf("drift show: the player's lap in %.1f s;", frames * 0.02f);
    // One path length serves all three cars: on a 200 m path, progress from 60 to 300 is 1.2 laps.
    const float length = drift[0]->AIPath->Length();
    for (std::size_t i = 0; i < drift.size(); ++i) {
        std::printf(" %s %.2f laps (widest slide %.0f°, %.1f m off the line at most)",
                    drift[i]->gameObject()->name().c_str(),
                    (drift[i]->ProgressDistance - startProgress[i]) / length, widest[i], furthest[i]);
        // Half the road's width plus 4 m: on a 10 m road a car may stray 9 m from the line.
        EXPECT_LT(furthest[i], 0.5f * file->data().road.width + 4.0f) << "on the road or just off its edge";
        EXPECT_EQ(drift[i]->ResetCount(), 0);
        EXPECT_GT(widest[i], 25.0f) << "it slid";
        // The cars are measured when the player finishes, wherever they are then, hence 0.8 of a
        // lap and not a whole one.
        EXPECT_GT(drift[i]->ProgressDistance - startProgress[i], 0.8f * length) << "it drove round";
    }
    std::printf("\n");
    // The loop also ends at the time cap; this check tells a finished lap from a timeout.
    EXPECT_EQ(game->CurrentLevel(), number + 1) << "the player's car completed its lap";
    const RaceAIControl* autopilot =
        game->PlayerCar1() ? game->PlayerCar1()->GetComponent<RaceAIControl>() : nullptr;
    ASSERT_NE(autopilot, nullptr);
    EXPECT_EQ(autopilot->ResetCount(), 0);
}

TEST_F(DriftShowPursuitLevelTest, PursuitEveryPoliceCarNoticesThePlayersCarAndChasesItToTheFinish) {
    const int number = Start("levels/20_Pursuit");
    ASSERT_GT(number, 0);
    LevelDrivers* drivers = Drivers(number);
    ASSERT_NE(drivers, nullptr);
    ASSERT_EQ(drivers->pursuers().size(), 3u);
    GameController* game = GameController::Instance();
    CarController* player = game->PlayerCar1();
    ASSERT_NE(player, nullptr);
    engine_->RunFrames(1);
    // The target is set from the outset while the pursuit is still off, so having a target does
    // not mean chasing it.
    for (const auto& p : drivers->pursuers()) {
        EXPECT_EQ(p->TargetRB.get(), player->RB.get()) << "the police chase the player's car";
        EXPECT_FALSE(p->InPursuit()) << "they wait at first";
    }
    int frames = 0;
    // -1 marks a car that has not noticed yet; each slot is written once, at the first frame in
    // pursuit, so frame 250 gives 5.0 s.
    std::vector<float> noticedAt(3, -1.0f);
    for (; frames < 50 * 150 && game->CurrentLevel() == number; ++frames) {
        engine_->RunFrames(1);
        for (std::size_t i = 0; i < 3; ++i)
            if (noticedAt[i] < 0.0f && drivers->pursuers()[i]->InPursuit())
                noticedAt[i] = frames * 0.02f;
        // Setting the variable to any value prints all positions once a second, every 50th frame.
        if (std::getenv("CURBSIDE_CHASE_TRACE") && frames % 50 == 0) {
            const engine::Vector3 at = player->transform()->position();
            std::printf("t %.0f player %.0f %.0f %.1f m/s", frames * 0.02f, at.x, at.z, player->CurrentSpeed);
            for (const auto& p : drivers->pursuers()) {
                const engine::Vector3 q = p->transform()->position();
                std::printf(" | %.0f %.0f %s %.0f m", q.x, q.z, p->InPursuit() ? "chasing" : "waiting",
                            (q - at).magnitude());
            }
            std::printf("\n");
        }
    }
    const engine::Vector3 at = player->transform()->position();
    std::printf("pursuit: finished in %.1f s, noticed at %.1f / %.1f / %.1f s; at the finish the police are",
                frames * 0.02f, noticedAt[0], noticedAt[1], noticedAt[2]);
    // Larger than any real gap, so the first police car replaces it.
    float nearest = 1e9f;
    for (const auto& p : drivers->pursuers()) {
        const float gap = (p->transform()->position() - at).magnitude();
        nearest = std::min(nearest, gap);
        std::printf(" %.0f m", gap);
        EXPECT_EQ(p->ResetCount(), 0);
    }
    std::printf(" behind\n");
    // Fails for a car still at -1 and also for one that was chasing at frame 0, whose time is 0.
    for (float t : noticedAt) EXPECT_GT(t, 0.0f) << "every police car took up the chase";
    // Only the closest car has to be within 40 m; the others may have dropped back.
    EXPECT_LT(nearest, 40.0f) << "one is on the player's tail at the finish";
    EXPECT_EQ(game->CurrentLevel(), number + 1) << "the player's car got to the finish";
    const RaceAIControl* autopilot = player->GetComponent<RaceAIControl>();
    ASSERT_NE(autopilot, nullptr);
    EXPECT_EQ(autopilot->ResetCount(), 0);
}

}  // namespace
}  // namespace curbside
