// The game scene from a fresh data folder: level 1 starts, the player's car goes through the level's
// checkpoints and finish line, the level completes, and the next level starts on level 2.
#include <gtest/gtest.h>
#include "engine/input/KeyCode.h"
#include "engine/input/InputSystem.h"
#include "engine/core/DataError.h"
#include "engine/core/ObjectBuilder.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/InterfaceSetup.h"
#include "src/game/GameController.h"
#include "src/game/GameScenes.h"
#include "src/game/NotificationCenter.h"
#include "src/game/Orb_LoadLevel.h"
#include "src/game/Orb_CheckPointCollisionDetection.h"
#include "src/game/Orb_FinishLineCollisionDetection.h"
#include "src/player/CarControllerInput.h"
#include "src/player/PlayerController.h"
#include "tests/scenarios/GameTestSupport.h"

namespace curbside {
namespace {

// Plays the Game scene in a headless engine with a fresh data folder per test, moving the car by
// hand from gate to gate instead of driving it. The physics steps that follow each move trigger
// the gates, whose effects are read from their flags, the log, the saved preferences and this
// observer's count. The count is a number and not a flag, so a completion announced twice would
// show. Loading a level or the menu replaces the controller, so the tests fetch the instance again
// after each change. A last test builds its own scene from JSON to check switching between cars.
class LevelWatcher : public engine::Behaviour, public NotificationObserver {
public:
    int completed = 0;
    void LevelCompleted() { ++completed; }
    NOTIFICATION_HANDLERS(LevelWatcher, LevelCompleted)
};

class GameLevelFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        // The process id keeps test processes running side by side apart. Tests within one process
        // share the path, which is why the folder is also emptied before use.
        dataDir_ =
            std::filesystem::temp_directory_path() / ("curbside-game-flow-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir_);
        engine::PlayerPrefs::SetDataDirectory(dataDir_);
        engine_ = std::make_unique<engine::Engine>(
            engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine_->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        scenarios::InstallGameSystems(*engine_);
    }
    void TearDown() override {
        // The engine goes first, so it is no longer running when its data folder is deleted.
        engine_.reset();
        std::filesystem::remove_all(dataDir_);
    }

    // Searches direct children only and returns the first with that name, or null, which callers
    // must check.
    static engine::GameObject* Child(engine::GameObject* parent, const std::string& name) {
        for (int i = 0; i < parent->ChildCount(); ++i)
            if (parent->ChildObject(i)->name() == name)
                return parent->ChildObject(i);
        return nullptr;
    }
    // Puts the car just above the ground at the object and lets physics see it there.
    void PlaceCarAt(CarController* car, engine::GameObject* at) {
        engine::Rigidbody* rb = car->RB.get();
        ASSERT_NE(rb, nullptr);
        // Speed left over from the previous placement would carry the car away from the gate
        // during the frames below, so both velocities are cleared before the move.
        rb->SetVelocity({});
        rb->SetAngularVelocity({});
        rb->SetPosition(at->transform()->position() + engine::Vector3{0, 0.3f, 0});
        rb->SetRotation(at->transform()->rotation());
        // Three frames, 0.06 s, give the physics time to notice the overlap and the gate time to
        // react before the caller checks it.
        engine_->RunFrames(3);
    }
    // Reads the file on disk and not the values PlayerPrefs holds in memory, so it proves the
    // level was really saved. Parsing is told not to throw: a missing or broken file gives a
    // discarded value, which is no object, and the result is -1.
    int PersistedLevel() const {
        std::ifstream in(engine::PlayerPrefs::FilePath());
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        return j.is_object() && j.contains("CurrentLevel") ? j["CurrentLevel"].get<int>() : -1;
    }
    // Levels count from 1 and the arrays from 0: for level 2 only index 1 may be on, in all three
    // arrays. The trace prints the level number, not the index.
    void ExpectOnlyLevelActive(GameController* game, int level) {
        for (int i = 0; i < game->LevelCount(); ++i) {
            SCOPED_TRACE(i + 1);
            const bool on = i + 1 == level;
            EXPECT_EQ(game->SpawnPoints[i]->activeSelf(), on);
            EXPECT_EQ(game->Checkpoints[i]->activeSelf(), on);
            EXPECT_EQ(game->Levels[i]->activeSelf(), on);
        }
    }
    void ExpectCarOnSpawn(GameController* game, int level) {
        CarController* car = game->PlayerCar1();
        ASSERT_NE(car, nullptr);
        const engine::Vector3 spawn = game->SpawnPoints[level - 1]->transform()->position();
        const engine::Vector3 p = car->transform()->position();
        EXPECT_NEAR(p.x, spawn.x, 0.2f);
        EXPECT_NEAR(p.z, spawn.z, 0.2f);
        // Height gets a wider margin than the 0.2 allowed sideways, as the car's origin need not
        // sit level with the spawn point.
        EXPECT_LT(std::abs(p.y - spawn.y), 1.0f);
    }

    std::unique_ptr<engine::Engine> engine_;
    std::filesystem::path dataDir_;
};

TEST_F(GameLevelFlowTest, LevelOneRunsThroughItsGatesAndHandsOverToLevelTwo) {
    // Proves there is no saved level, so the level 1 found below is the game's own default.
    ASSERT_FALSE(std::filesystem::exists(engine::PlayerPrefs::FilePath()));
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
    engine_->RunFrames(2);
    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->CurrentLevel(), 1);
    ASSERT_EQ(game->LevelCount(), 20);  // driving, parking, night, off-road, the race, the bike's trail, the trailer run,
                                        // the trailer bay, the drift show, the pursuit
    ExpectOnlyLevelActive(game, 1);
    ExpectCarOnSpawn(game, 1);
    CarController* car = game->PlayerCar1();
    // The level's other cars stand beside the spawn; the scene's own car comes first and is driven.
    ASSERT_EQ(game->AllCars.size(), 3u);
    EXPECT_EQ(game->AllCars[0].get(), car);
    EXPECT_TRUE(car->IsPlayerVehicle);
    auto* input = game->Player1()->GetComponentInChildren<CarControllerInput>();
    ASSERT_NE(input, nullptr);
    // The car must be steered by this very component under the player, so the two are compared by
    // address and not by type.
    EXPECT_EQ(car->CarControl.get(), static_cast<ICarControl*>(input));

    auto* watcher = engine::GameObject::Create("Watcher")->AddComponent<LevelWatcher>();
    // Registered before the first gate is touched, so the count covers the whole run.
    NotificationCenter::DefaultCenter()->AddObserver(watcher, "LevelCompleted");

    // Captures from here on, so messages logged while the scene loaded don't count toward the
    // checks below.
    engine::LogCapture log;
    engine::GameObject* gates = game->Checkpoints[0].get();
    for (const char* name : {"Checkpoint-1", "Checkpoint-2", "Checkpoint-3"}) {
        SCOPED_TRACE(name);
        engine::GameObject* gate = Child(gates, name);
        ASSERT_NE(gate, nullptr);
        PlaceCarAt(car, gate);
        EXPECT_TRUE(gate->GetComponent<Orb_CheckPointCollisionDetection>()->CheckPointPassed);
        EXPECT_TRUE(log.Contains(std::string("Parking Level ") + name));
        // Checked after every gate: checkpoints alone, even all three, must not complete the
        // level.
        EXPECT_EQ(watcher->completed, 0);
    }
    engine::GameObject* finish = Child(gates, "Finish");
    ASSERT_NE(finish, nullptr);
    PlaceCarAt(car, finish);
    EXPECT_TRUE(finish->GetComponent<Orb_FinishLineCollisionDetection>()->FinishLinePassed);
    // An exact count, since the car stays in the finish area for several frames and must be
    // reported only once.
    EXPECT_EQ(log.Count("Parking Level Finished!"), 1);
    EXPECT_EQ(watcher->completed, 1);
    EXPECT_FALSE(car->gameObject()->activeSelf());
    EXPECT_EQ(game->GameMenu->alpha(), 1.0f);
    // The next level is already saved at the finish, before NextLevel is called, so a player who
    // quits at the menu goes on from level 2.
    EXPECT_EQ(PersistedLevel(), 2);

    game->NextLevel();
    engine_->RunFrames(3);
    // The old pointer belongs to the scene that was left, so everything from here on goes through
    // the newly fetched controller.
    GameController* next = GameController::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->CurrentLevel(), 2);
    ExpectOnlyLevelActive(next, 2);
    ExpectCarOnSpawn(next, 2);
    EXPECT_EQ(next->GameMenu->alpha(), 0.0f);
}

TEST_F(GameLevelFlowTest, ASavedLevelBeyondTheLastStartsLevelOneAndMainMenuLoadsTheMenu) {
    // With 20 levels, 21 is the smallest number out of range. The key is written before loading
    // because the controller picks its level as the scene starts.
    engine::PlayerPrefs::SetInt("CurrentLevel", 21);  // one beyond the last level
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
    engine_->RunFrames(1);
    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->CurrentLevel(), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentLevel"), 1);  // the level played, not the one asked for
    ExpectOnlyLevelActive(game, 1);
    game->MainMenu();
    engine_->RunFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_EQ(GameController::Instance(), nullptr) << "the menu has no game controller";
    EXPECT_EQ(engine::FindObjectsOfType<Orb_LoadLevel>().size(), 1u);
}

// N in a scene of three cars: the player moves to the next car where it stands, and the car left
// behind stops its engine and stays where it was left.
TEST_F(GameLevelFlowTest, NSwitchesToTheNextCarOfTheSceneWithoutMovingIt) {
    // Registers a builder under a scene name, which the load below then runs. It returns false if
    // the file can't be read or any object reports an error.
    engine::SceneManager::AddToBuild("ThreeCars", [](engine::Scene& scene) {
        engine::DataErrors errors;
        const std::string file = CURBSIDE_SOURCE_DIR "/tests/scenarios/data/ThreeCars.json";
        nlohmann::json doc;
        if (!engine::Assets::ReadJsonFile(file, doc, errors))
            return false;
        engine::ObjectBuilder builder(file, errors);
        for (std::size_t i = 0; i < doc["objects"].size(); ++i)
            builder.Build(doc["objects"][i], "/objects/" + std::to_string(i), &scene, nullptr);
        // Comes after the loop because an object may refer to one that stands later in the file.
        builder.ResolveReferences();
        EXPECT_TRUE(errors.empty()) << errors.ToString();
        return errors.empty();
    });
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("ThreeCars"));
    // 50 frames are one second. Without this wait, a car still sinking on its springs could exceed
    // the 0.05 limits below without having been moved.
    engine_->RunFrames(50);  // settle on the springs
    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->AllCars.size(), 3u);
    engine::InputSystem* keys = engine::InputSystem::current();
    ASSERT_NE(keys, nullptr);

    // Driving starts in car 0, so the steps lead to cars 1, 2 and, as 3 % 3 is 0, back to the
    // first.
    for (std::size_t step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        CarController* before = game->PlayerCar1();
        CarController* next = game->AllCars[step % 3].get();
        const engine::Vector3 at = next->transform()->position();
        keys->PressKey(engine::KeyCode::N);
        engine_->RunFrames(1);
        // The key is let go for a frame so that the next turn's press counts as a new one.
        keys->ReleaseKey(engine::KeyCode::N);
        engine_->RunFrames(1);
        ASSERT_EQ(game->PlayerCar1(), next);
        EXPECT_EQ(game->Player1()->Vehicle(), next);
        EXPECT_TRUE(next->IsPlayerVehicle);
        EXPECT_FALSE(before->IsPlayerVehicle);
        EXPECT_FALSE(before->EngineIsOn);
        // The car left behind loses its link to the player's input, so later steering or pedals
        // can't reach it.
        EXPECT_EQ(before->CarControl.get(), nullptr);
        EXPECT_LT((next->transform()->position() - at).magnitude(), 0.05f);  // not moved
        // Measured after the switch and compared 100 frames, or two seconds, later, long enough
        // for a slow roll to show.
        const engine::Vector3 left = before->transform()->position();
        engine_->RunFrames(100);
        EXPECT_LT((before->transform()->position() - left).magnitude(), 0.05f);  // stays parked
    }
    // Switching hands the one player from car to car; three switches must not leave extra players
    // behind.
    EXPECT_EQ(engine::FindObjectsOfType<PlayerController>().size(), 1u);
}

}  // namespace
}  // namespace curbside
