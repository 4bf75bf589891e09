// The two trailer levels in the game scene, headless at the game's fixed step: Trailer Bay completes
// only when the trailer (not the car) stands parked in the bay, and Trailer Run's finish does not
// count for a car that arrives without its trailer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "src/game/FinishHint.h"
#include "src/game/GameController.h"
#include "src/game/LevelFile.h"
#include "src/game/LevelObjects.h"
#include "src/game/NotificationCenter.h"
#include "src/game/Orb_FinishLineCollisionDetection.h"
#include "src/game/TrailerAutopilot.h"
#include "src/player/CarControllerInput.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/TrailerController.h"
#include "tests/scenarios/GameTestSupport.h"

namespace curbside {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Levels are numbered from one, both in the saved preference and in CurrentLevel; the Levels and
// Checkpoints arrays start at zero, so level 17 sits at index 16.
constexpr int kTrailerRun = 17;
constexpr int kTrailerBay = 18;

// Counts LevelCompleted notifications instead of setting a flag, so a test can tell one completion
// from a repeated one. StartLevel creates it after the scene load, so each started level begins at
// zero.
class Completion : public engine::Behaviour, public NotificationObserver {
public:
    int completed = 0;
    void LevelCompleted() { ++completed; }
    NOTIFICATION_HANDLERS(Completion, LevelCompleted)
};

TEST(TrailerBayRules, ABodyStandsInABayOnlyWithEveryCornerInsideItsLines) {
    // The sizes are half-extents. At yaw 90 this bay spans x 7.25 to 12.75 and z 18.4 to 21.6.
    const GroundRect bay{{10, 20}, {1.6f, 2.75f}, 90};  // 3.2 × 5.5, its length along x
    // Sideways, a turned body reaches cos × 1.0 + sin × 1.9 from its centre: about 1.32 m at 10
    // degrees, within the bay's 1.6, but about 1.71 m at 25 degrees, which puts a corner over the
    // line. Shifted 0.5 m, a lined-up body reaches z 21.5 and still fits. Yaws 90 and 270 both
    // pass, because either end may face out.
    struct Case {
        const char* what;
        GroundRect body;
        bool inside;
    } cases[] = {
        {"centred, lined up", {{10, 20}, {1.0f, 1.9f}, 270}, true},
        {"lined up, 0.5 m to the side", {{10, 20.5f}, {1.0f, 1.9f}, 90}, true},
        {"its nose over the bay's front line", {{8.2f, 20}, {1.0f, 1.9f}, 270}, false},
        {"across the bay", {{10, 20}, {1.0f, 1.9f}, 0}, false},
        {"turned 10 degrees", {{10, 20}, {1.0f, 1.9f}, 280}, true},
        {"turned 25 degrees", {{10, 20}, {1.0f, 1.9f}, 295}, false},
        {"in the next bay", {{10, 23.4f}, {1.0f, 1.9f}, 90}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Orb_FinishLineCollisionDetection::StandsIn(bay, c.body), c.inside) << c.what;
}

// Each test calls StartLevel first, wrapped in ASSERT_NO_FATAL_FAILURE: a failed ASSERT inside a
// helper only leaves that helper, and the test would otherwise run on with null pointers.
class TrailerLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        // The process id and test name keep tests running in parallel out of each other's saves;
        // the removal below clears what an earlier run with the same id left behind.
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("curbside-trailer-level-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir_);
        engine::PlayerPrefs::SetDataDirectory(dataDir_);
        // Each frame advances exactly 0.02 s, so the tests can turn seconds into frame counts: 50
        // frames are one second.
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine_->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        scenarios::InstallGameSystems(*engine_);
    }
    void TearDown() override {
        // The engine goes first, so nothing in the game is still using the data directory when it
        // is deleted.
        engine_.reset();
        std::filesystem::remove_all(dataDir_);
    }

    void StartLevel(int level) {
        // The game picks its level from this preference, so it has to be written before the scene
        // loads.
        engine::PlayerPrefs::SetInt(GameController::kCurrentLevelKey, level);
        ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
        engine_->RunFrames(2);
        game = GameController::Instance();
        ASSERT_NE(game, nullptr);
        ASSERT_EQ(game->CurrentLevel(), level);
        car = game->PlayerCar1();
        ASSERT_NE(car, nullptr);
        auto* objects = game->Levels[static_cast<std::size_t>(level - 1)]->GetComponent<LevelObjects>();
        ASSERT_NE(objects, nullptr);
        file = objects->level();
        ASSERT_NE(file, nullptr);
        // Inactive trailers are skipped; if several were active, the last one found would be kept.
        for (TrailerController* t : engine::FindObjectsOfType<TrailerController>())
            if (t->gameObject()->activeInHierarchy())
                trailer = t;
        ASSERT_NE(trailer, nullptr);
        engine::GameObject* gates = game->Checkpoints[static_cast<std::size_t>(level - 1)].get();
        // Looks only at the direct children of this level's gates; the last one carrying a finish
        // component wins.
        for (int i = 0; i < gates->ChildCount(); ++i)
            if (auto* f = gates->ChildObject(i)->GetComponent<Orb_FinishLineCollisionDetection>())
                finish = f;
        ASSERT_NE(finish, nullptr);
        watcher = engine::GameObject::Create("Watcher")->AddComponent<Completion>();
        NotificationCenter::DefaultCenter()->AddObserver(watcher, "LevelCompleted");
        input = game->Player1()->GetComponentInChildren<CarControllerInput>();
        ASSERT_NE(input, nullptr);
        // Stops device polling from overwriting the pedal and brake values that the tests set by
        // hand.
        input->SetPollingSuspended(true);
    }
    // Puts the car (alone) at a pose and lets it settle.
    void PlaceCar(Vector3 at, float yaw) {
        car->transform()->SetPositionAndRotation(at + Vector3(0, 0.15f, 0), Quaternion::Euler(0, yaw, 0));
        // Moving the transform does not stop the body, so the old motion is cleared or it would
        // carry on from the new pose.
        car->RB->SetVelocity(Vector3::zero());
        car->RB->SetAngularVelocity(Vector3::zero());
    }
    // Runs until the level completes or `seconds` pass; true when it completed.
    bool RunUntilCompleted(float seconds) {
        // The time limit becomes a frame count, 4 s being 200 frames. The loop ends on the frame
        // the completion arrives, so callers can inspect the state at that moment.
        for (int i = 0; i < static_cast<int>(seconds / 0.02f) && watcher->completed == 0; ++i) engine_->RunFrames(1);
        return watcher->completed > 0;
    }
    // Needs the car and level file that StartLevel found. The pilot belongs to the car's object
    // and drives as frames run.
    TrailerAutopilot* Autopilot() {
        auto* pilot = car->gameObject()->AddComponent<TrailerAutopilot>();
        pilot->SetLevel(*file);
        return pilot;
    }
    GroundRect TargetBay() const {
        for (const LevelBayData& bay : file->data().bays)
            if (bay.target)
                return file->BayRect(bay);
        return {};
    }

    std::unique_ptr<engine::Engine> engine_;
    std::filesystem::path dataDir_;
    // Borrowed pointers into the loaded scene, filled by StartLevel and not to be used once the
    // engine is reset.
    GameController* game = nullptr;
    CarController* car = nullptr;
    TrailerController* trailer = nullptr;
    const LevelFile* file = nullptr;
    Orb_FinishLineCollisionDetection* finish = nullptr;
    Completion* watcher = nullptr;
    CarControllerInput* input = nullptr;
};

TEST_F(TrailerLevelTest, TrailerBayDoesNotCompleteWithOnlyTheCarParkedInTheBay) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(kTrailerBay));
    ASSERT_TRUE(finish->ParkTrailer);
    const GroundRect bay = TargetBay();
    // The car reversed squarely into the bay and left standing there, its trailer back at the start.
    PlaceCar({bay.center.x, file->data().origin.y, bay.center.y}, bay.yaw + 180.0f);
    // Holds the car still, so that motion cannot be the reason the level stays incomplete.
    input->SetHandBrake(true);
    EXPECT_FALSE(RunUntilCompleted(4.0f));
    EXPECT_LT(car->CurrentSpeed, 0.3f);
    EXPECT_FALSE(finish->FinishLinePassed);
    EXPECT_EQ(trailer->ConnectedToCar.get(), nullptr);
}

TEST_F(TrailerLevelTest, TrailerBayCompletesOnceTheHitchedTrailerIsBackedIntoTheBayAndStands) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(kTrailerBay));
    TrailerAutopilot* pilot = Autopilot();
    const bool completed = RunUntilCompleted(120.0f);
    // Measured and printed before the assertion, so a failed run also reports where the trailer
    // ended up.
    const GroundRect body = Orb_FinishLineCollisionDetection::Footprint(*trailer);
    std::printf("trailer bay: %s after %.1f m of %.1f m, trailer at (%.2f, %.2f) heading %.1f\n", pilot->StageName(),
                pilot->progress(), pilot->lineLength(), body.center.x, body.center.y, body.yaw);
    ASSERT_TRUE(completed) << pilot->StageName() << " at " << pilot->progress() << " m";
    EXPECT_EQ(watcher->completed, 1);
    EXPECT_TRUE(finish->FinishLinePassed);
    // The trailer, hitched, is what stands in the bay; the car waits outside it.
    EXPECT_EQ(trailer->ConnectedToCar.get(), car);
    EXPECT_TRUE(Orb_FinishLineCollisionDetection::StandsIn(TargetBay(), body));
    EXPECT_LT(trailer->CurrentSpeed, finish->MaxParkedSpeed);
    // Only the car's centre is tested, with world x and z as the ground coordinates.
    const Vector3 c = car->transform()->position();
    EXPECT_FALSE(LevelRules::Contains(TargetBay(), {c.x, c.z}));
}

TEST_F(TrailerLevelTest, TrailerRunsFinishDoesNotCountWithoutTheTrailerAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(kTrailerRun));
    ASSERT_TRUE(finish->RequireTrailer);
    engine::LogCapture log(true);
    // The car alone, a little before the finish line, driving through it.
    const LevelFile::PlacedGate& gate = file->gates().back();
    // Starts 8 m short of the last gate, measured along the level's line, facing the way the line
    // runs there.
    const LevelLine::Pose before = file->line().PoseAt(gate.distance - 8.0f);
    PlaceCar(before.position, LevelRules::Yaw(before.rotation));
    input->SetAcceleration(0.5f);
    // Allows 5 s to reach the line and stops as soon as the refusal is logged.
    for (int i = 0; i < 250 && log.Count(Orb_FinishLineCollisionDetection::kNoTrailerMessage) == 0; ++i)
        engine_->RunFrames(1);
    input->SetAcceleration(0.0f);
    input->SetBrakeReverse(1.0f);
    EXPECT_FALSE(RunUntilCompleted(2.0f));
    EXPECT_FALSE(finish->FinishLinePassed);
    // Still one message after the further 2 s of frames, so the refusal is not repeated every
    // step.
    EXPECT_EQ(log.Count(Orb_FinishLineCollisionDetection::kNoTrailerMessage), 1);
    EXPECT_EQ(log.Count("Parking Level Finished!"), 0);
    ASSERT_NE(FinishHint::Current(), nullptr);
    EXPECT_EQ(FinishHint::Current()->shown(), Orb_FinishLineCollisionDetection::kNoTrailerMessage);
    ASSERT_NE(FinishHint::Current()->Group.get(), nullptr);
    EXPECT_EQ(FinishHint::Current()->Group->alpha(), 1.0f);
    // Runs the hint's full display time plus five frames of margin; a 3 s hint would take 155
    // frames.
    engine_->RunFrames(static_cast<int>(FinishHint::Current()->ShowTime / 0.02f) + 5);
    EXPECT_EQ(FinishHint::Current()->shown(), "");
    EXPECT_EQ(FinishHint::Current()->Group->alpha(), 0.0f);
    // The saved level is unchanged, so the refused finish did not advance the player.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GameController::kCurrentLevelKey), kTrailerRun);
}

TEST_F(TrailerLevelTest, TrailerRunCompletesWhenTheCarTowsItsTrailerAcrossTheFinish) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(kTrailerRun));
    TrailerAutopilot* pilot = Autopilot();
    const bool completed = RunUntilCompleted(90.0f);
    ASSERT_TRUE(completed) << pilot->StageName() << " at " << pilot->progress() << " m";
    // Checked on the completing frame: the trailer was still hitched when the finish counted.
    EXPECT_EQ(car->ConnectedTrailer.get(), trailer);
    EXPECT_TRUE(finish->FinishLinePassed);
}

}  // namespace
}  // namespace curbside
