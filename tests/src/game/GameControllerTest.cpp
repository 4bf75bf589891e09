/*
 * Exercises a GameController in a small scene made by code: choice of level, car switching, time
 * scale, pause, trigger volumes, keys and scene loads. Each test calls Build, which fills the
 * controller's lists while its object is inactive, activates it and runs one frame, so the
 * assertions see a controller that has already started. Checkpoint and finish volumes are made
 * separately with Trigger, and the tests call OnTriggerEnter themselves instead of driving a car
 * into them. Results are read back from the controller and from shared engine state such as Time,
 * PlayerPrefs and SceneManager, so the order of steps inside a test matters.
 */
#include "src/game/GameController.h"

#include <gtest/gtest.h>

#include "engine/core/LogCapture.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Text.h"
#include "src/game/NotificationCenter.h"
#include "src/game/Orb_CheckPointCollisionDetection.h"
#include "src/game/Orb_FinishLineCollisionDetection.h"
#include "src/player/CarControllerInput.h"
#include "src/player/PlayerController.h"
#include "tests/src/player/PlayerTestSupport.h"

namespace curbside::testing {
namespace {

using engine::KeyCode;

// Receives the level-complete notification.
class Dashboard : public engine::Behaviour, public NotificationObserver {
public:
    // A count and not a flag, so a notification sent twice would show up as 2.
    int completed = 0;
    void LevelCompleted() { ++completed; }
    // The finish test subscribes with the string "LevelCompleted", which has to stay spelt like
    // this handler.
    NOTIFICATION_HANDLERS(Dashboard, LevelCompleted)
};

// The fixture adds the controller's scene to what PlayerTest provides; engine_, input_ and MakeCar
// come from that base.
class GameControllerTest : public PlayerTest {
protected:
    // Three cars, two levels, a time-scale label; the controller starts on the first frame.
    void Build(bool start = true) {
        cars_.clear();  // cars of an earlier build went with its scene
        // The names matter: the player object is named after its car, so car A gives
        // "PlayerController_A".
        for (const char* n : {"A", "B", "C"}) cars_.push_back(MakeCar(n));
        auto* go = engine::GameObject::Create("GameController");
        // Inactive until the lists and the label are set, so the controller cannot start on
        // half-filled data. Keep the assignments between this call and SetActive(true).
        go->SetActive(false);
        game_ = go->AddComponent<GameController>();
        for (CountingCar* c : cars_) game_->AllCars.emplace_back(c);
        for (int i = 1; i <= 2; ++i) {
            auto* spawn = engine::GameObject::Create("SpawnPoint" + std::to_string(i));
            // Level 1 spawns at x = 100 and level 2 at x = 200, so a car's position tells which
            // level placed it.
            spawn->transform()->SetPosition({100.0f * i, 0.0f, 5.0f});
            game_->SpawnPoints.emplace_back(spawn);
            game_->Checkpoints.emplace_back(engine::GameObject::Create("Checkpoints" + std::to_string(i)));
            // SpawnPoints, Checkpoints and Levels run in parallel: index 0 of each belongs to
            // level 1, index 1 to level 2.
            game_->Levels.emplace_back(engine::GameObject::Create("Level" + std::to_string(i)));
        }
        text_ = engine::GameObject::Create("TimeScaleText")->AddComponent<engine::Text>();
        game_->TimeScaleText = text_;
        go->SetActive(true);
        if (start)
            engine_->RunFrames(1);
    }
    // A trigger volume with the given component, named as given.
    template <class T>
    T* Trigger(const std::string& name) {
        auto* go = engine::GameObject::Create(name);
        go->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
        return go->AddComponent<T>();
    }
    // Reuses the box the object already has, so passing the same car to several triggers does not
    // pile up colliders on it.
    engine::Collider& ColliderOf(engine::GameObject* go) {
        auto* c = go->GetComponent<engine::BoxCollider>();
        if (!c)
            c = go->AddComponent<engine::BoxCollider>();
        return *c;
    }

    // These pointers do not own anything: the objects belong to the scene and the pointers dangle
    // once it is unloaded, until the next Build sets them again.
    std::vector<CountingCar*> cars_;
    GameController* game_ = nullptr;
    engine::Text* text_ = nullptr;
};

TEST_F(GameControllerTest, FirstStartShowsLevelOneAndBindsAPlayerToTheFirstCar) {
    // Must exist before Build, because the message about the player of car A is logged during the
    // start.
    engine::LogCapture log;
    Build();
    EXPECT_EQ(game_->CurrentLevel(), 1);
    EXPECT_TRUE(game_->SpawnPoints[0]->activeSelf());
    EXPECT_FALSE(game_->SpawnPoints[1]->activeSelf());
    EXPECT_TRUE(game_->Checkpoints[0]->activeSelf());
    EXPECT_FALSE(game_->Checkpoints[1]->activeSelf());
    EXPECT_TRUE(game_->Levels[0]->activeSelf());
    EXPECT_FALSE(game_->Levels[1]->activeSelf());
    // The label stays hidden at the start because time runs at normal speed.
    EXPECT_FALSE(text_->gameObject()->activeSelf());
    ASSERT_EQ(game_->PlayerCar1(), cars_[0]);
    EXPECT_EQ(cars_[0]->transform()->position(), (engine::Vector3{100.0f, 0.0f, 5.0f}));
    ASSERT_NE(game_->Player1(), nullptr);
    EXPECT_EQ(game_->Player1()->Vehicle(), cars_[0]);
    EXPECT_EQ(game_->Player1()->gameObject()->name(), "PlayerController_A");
    EXPECT_TRUE(log.Contains("Player for A is initialized"));
    EXPECT_TRUE(cars_[0]->IsPlayerVehicle);
    EXPECT_EQ(game_->AllVehicles.size(), 3u);
}

TEST_F(GameControllerTest, SavedLevelOutsideTheLevelsStartsLevelOne) {
    // Levels count from 1 and there are two: 2 is the last valid one, 3 is just past it, 0 and -4
    // lie below the range.
    for (int saved : {2, 3, 0, -4}) {
        SCOPED_TRACE(saved);
        // Written before Build, since the controller picks its level when it starts.
        engine::PlayerPrefs::SetInt("CurrentLevel", saved);
        Build();
        EXPECT_EQ(game_->CurrentLevel(), saved == 2 ? 2 : 1);
        // Destruction is completed by running a frame; without it the next round's controller
        // would be created while this one still exists.
        engine::Destroy(game_->gameObject());
        engine_->RunFrames(1);
    }
}

TEST_F(GameControllerTest, NextCarWrapsAroundAndMovesThePlayer) {
    Build();
    // A switch has to update three things together: the controller's current car, the player's
    // vehicle and the IsPlayerVehicle flags of the old and the new car.
    game_->SetNextCar();
    EXPECT_EQ(game_->PlayerCar1(), cars_[1]);
    EXPECT_EQ(game_->Player1()->Vehicle(), cars_[1]);
    EXPECT_FALSE(cars_[0]->IsPlayerVehicle);
    EXPECT_TRUE(cars_[1]->IsPlayerVehicle);
    game_->SetNextCar();
    EXPECT_EQ(game_->PlayerCar1(), cars_[2]);
    game_->SetNextCar();  // after the last car comes the first
    EXPECT_EQ(game_->PlayerCar1(), cars_[0]);
    EXPECT_EQ(game_->Player1()->gameObject()->name(), "PlayerController_A");
    EXPECT_EQ(engine::FindObjectsOfType<PlayerController>().size(), 1u);  // one player throughout
}

TEST_F(GameControllerTest, TimeScaleStaysWithinItsBoundsAndItsLabelShowsOffNormalSpeeds) {
    Build();
    // Six steps of 0.1 lead from 1.0 to 1.6. The sum is compared with a tolerance because 0.1f is
    // not exact, while the label must still read a rounded 1.6.
    for (int i = 0; i < 6; ++i) game_->ChangeTimeScale(0.1f);
    EXPECT_NEAR(engine::Time::timeScale(), 1.6f, 1e-5f);
    EXPECT_TRUE(text_->gameObject()->activeSelf());
    EXPECT_EQ(text_->text(), "Time scale: 1.6");
    // Eleven more steps would reach 2.7, so the value is held at 2.0. Exact comparison works here
    // because the result is the bound itself.
    for (int i = 0; i < 11; ++i) game_->ChangeTimeScale(0.1f);
    EXPECT_EQ(engine::Time::timeScale(), 2.0f);
    EXPECT_EQ(text_->text(), "Time scale: 2");
    // Ten steps down from 2.0 come back to about 1.0. Rounding can leave a tiny remainder, so the
    // check that hides the label has to allow for it.
    for (int i = 0; i < 10; ++i) game_->ChangeTimeScale(-0.1f);
    EXPECT_NEAR(engine::Time::timeScale(), 1.0f, 1e-5f);
    EXPECT_FALSE(text_->gameObject()->activeSelf());  // back to normal: hidden
    // From 0.2 the first step gives 0.1 and the second would give 0, but the lower bound holds it
    // at 0.1. Stepping down therefore cannot stop time as the pause menu does.
    engine::Time::SetTimeScale(0.2f);
    game_->ChangeTimeScale(-0.1f);
    game_->ChangeTimeScale(-0.1f);
    EXPECT_NEAR(engine::Time::timeScale(), 0.1f, 1e-6f);
    EXPECT_EQ(text_->text(), "Time scale: 0.1");
}

TEST_F(GameControllerTest, PauseStopsGameTime) {
    Build();
    auto* panel = engine::GameObject::Create("Pause")->AddComponent<engine::CanvasGroup>();
    game_->PauseMenu = panel;
    game_->ShowPauseMenu();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(panel->alpha(), 1.0f);
    EXPECT_TRUE(game_->IsPaused());
    game_->HidePauseMenu();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(panel->alpha(), 0.0f);
    EXPECT_FALSE(panel->blocksRaycasts());  // a hidden panel does not swallow clicks
}

TEST_F(GameControllerTest, OnlyTheNamedCheckpointsCountAndOnlyForThePlayer) {
    engine::LogCapture log;
    Build();
    // Enters each volume before the cars do, to show that a valid checkpoint name alone is not
    // enough.
    auto* stranger = engine::GameObject::Create("Stranger");  // untagged
    struct Case {
        const char* name;
        bool counts;
    };
    // Names are matched exactly and with case: numbers 1 to 3 count, while number 4 and the
    // lower-case spelling do not.
    for (Case c : {Case{"Checkpoint-1", true}, Case{"Checkpoint-2", true}, Case{"Checkpoint-3", true},
                   Case{"Checkpoint-4", false}, Case{"checkpoint-1", false}, Case{"Finish", false}}) {
        SCOPED_TRACE(c.name);
        // Empties the log per case, so the exact comparison below sees this volume's lines alone.
        log.Clear();
        auto* cp = Trigger<Orb_CheckPointCollisionDetection>(c.name);
        cp->OnTriggerEnter(ColliderOf(stranger));
        EXPECT_FALSE(cp->CheckPointPassed);
        cp->OnTriggerEnter(ColliderOf(cars_[0]->gameObject()));
        cp->OnTriggerEnter(ColliderOf(cars_[1]->gameObject()));  // a second pass logs nothing more
        EXPECT_EQ(cp->CheckPointPassed, c.counts);
        EXPECT_EQ(log.infos(), c.counts ? std::vector<std::string>{std::string("Parking Level ") + c.name}
                                        : std::vector<std::string>{});
    }
}

TEST_F(GameControllerTest, FinishCompletesTheLevelOnce) {
    Build();
    auto* dash = engine::GameObject::Create("Dashboard")->AddComponent<Dashboard>();
    NotificationCenter::DefaultCenter()->AddObserver(dash, "LevelCompleted");
    auto* menu = engine::GameObject::Create("GameMenu")->AddComponent<engine::CanvasGroup>();
    // Starts invisible, so an alpha of 1 later proves that finishing showed the menu.
    menu->SetAlpha(0.0f);
    game_->GameMenu = menu;

    // The right component on an object of another name must do nothing, as the name decides here
    // too.
    auto* wrongName = Trigger<Orb_FinishLineCollisionDetection>("Goal");
    wrongName->OnTriggerEnter(ColliderOf(cars_[0]->gameObject()));
    EXPECT_FALSE(wrongName->FinishLinePassed);
    EXPECT_EQ(dash->completed, 0);

    engine::LogCapture log;
    auto* finish = Trigger<Orb_FinishLineCollisionDetection>("Finish");
    finish->OnTriggerEnter(ColliderOf(cars_[0]->gameObject()));
    EXPECT_TRUE(finish->FinishLinePassed);
    EXPECT_TRUE(log.Contains("Parking Level Finished!"));
    EXPECT_EQ(dash->completed, 1);
    EXPECT_EQ(menu->alpha(), 1.0f);
    EXPECT_FALSE(cars_[0]->gameObject()->activeSelf());
    // Level 1 was running, so the saved number moves on to 2, the value the controller reads at
    // its next start.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentLevel"), 2);

    finish->OnTriggerEnter(ColliderOf(cars_[1]->gameObject()));  // another player car: nothing
    EXPECT_EQ(dash->completed, 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentLevel"), 2);
}

TEST_F(GameControllerTest, LevelKeysReachTheGameControllerEvenWhileTheMouseIsHeld) {
    // Uses the project's own input map, so changing the bindings in that file can affect this
    // test.
    ASSERT_TRUE(input_->LoadInputMap(CURBSIDE_SOURCE_DIR "/content/input.json"));
    Build();
    // The button is never released, so all the key presses below happen with the mouse held.
    input_->SetMouseButton(0, true);
    input_->TapKey(KeyCode::Equals);
    engine_->RunFrames(1);
    EXPECT_NEAR(engine::Time::timeScale(), 1.1f, 1e-5f);
    // Each tap gets a frame of its own to count as a separate press: 1.1 goes to 1.0, then to 0.9.
    input_->TapKey(KeyCode::Minus);
    engine_->RunFrames(1);
    input_->TapKey(KeyCode::Minus);
    engine_->RunFrames(1);
    EXPECT_NEAR(engine::Time::timeScale(), 0.9f, 1e-5f);
    input_->TapKey(KeyCode::N);
    engine_->RunFrames(1);
    EXPECT_EQ(game_->PlayerCar1(), cars_[1]);
}

TEST_F(GameControllerTest, RestartKeyReloadsTheSceneAndNextLevelLoadsTheGameScene) {
    int builds = 0;
    // This scene builder only counts its calls and adds no objects, which is why Build has to
    // follow a load.
    engine::SceneManager::AddToBuild("Game", [&](engine::Scene&) {
        ++builds;
        return true;
    });
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
    ASSERT_EQ(builds, 1);
    Build();
    input_->TapKey(KeyCode::F3);
    engine_->RunFrames(2);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(GameController::Instance(), nullptr);  // the old scene and its controller are gone

    // The reload took the earlier objects with it, so game_ must be set anew before it is used.
    Build();
    // The load is seen after one more frame. The count is then 3: the immediate load, the F3
    // reload and this one.
    game_->NextLevel();
    engine_->RunFrames(1);
    EXPECT_EQ(builds, 3);
}

}  // namespace
}  // namespace curbside::testing
