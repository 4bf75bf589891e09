#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "src/foundation/Singleton.h"
#include "src/player/InitializePlayer.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/VehicleController.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

// The game scene's conductor: at start it shows the saved level, puts the player's car on that
// level's spawn point and binds a player to it; afterwards it offers the level flow (pause, restart,
// next level, main menu, skip, next car, simulation speed) and completes the level when the finish
// line is crossed.
class GameController : public Singleton<GameController> {
public:
    // --- designer fields ---
    engine::Ref<engine::Text> TimeScaleText;  ///< shows the simulation speed while it is not 1
    // Places for a car made at start; filled from the objects tagged "Respawn" when empty.
    std::vector<engine::Ref<engine::Transform>> StartPositions;
    // Cars the player switches between; completed at start with every car of the scene.
    std::vector<engine::Ref<CarController>> AllCars;
    bool m_SplitScreen = false;                  ///< no split screen is offered; kept for the data
    engine::Ref<engine::CanvasGroup> GameMenu;   ///< the level-complete panel (and its sound)
    engine::Ref<engine::CanvasGroup> PauseMenu;  ///< the pause panel
    // One entry per level: entry i belongs to level i + 1.
    std::vector<engine::Ref<engine::GameObject>> SpawnPoints;
    std::vector<engine::Ref<engine::GameObject>> Checkpoints;
    std::vector<engine::Ref<engine::GameObject>> Levels;

    ENGINE_FIELDS_WITH_BASE(Singleton<GameController>, TimeScaleText, StartPositions, AllCars, m_SplitScreen,
                            GameMenu, PauseMenu, SpawnPoints, Checkpoints, Levels)

    // Every vehicle of the scene at start, plus a car made at start.
    std::vector<engine::Ref<VehicleController>> AllVehicles;

    static bool SplitScreen() { return false; }

    InitializePlayer* Player1() const { return player1_.get(); }
    InitializePlayer* Player2() const { return nullptr; }
    CarController* PlayerCar1() const { return playerCar1_.get(); }
    CarController* PlayerCar2() const { return nullptr; }
    // The level being played, counted from 1.
    int CurrentLevel() const { return currentLevel; }
    // How many levels the scene holds.
    int LevelCount() const { return static_cast<int>(Levels.size()); }

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // The window gained (true) or lost keyboard focus: losing it opens the pause panel.
    void OnFocusChanged(bool focused);

    void ShowPauseMenu();
    void HidePauseMenu();
    bool IsPaused() const;
    void LevelSuccessfull();
    void SetNextCar();
    void UpdateSelectedCars();
    InitializePlayer* UpdateSelectedCar(InitializePlayer* player, CarController* car);
    void RestartScene();
    void SkipToNextLevel();
    void NextLevel();
    void MainMenu();
    void ChangeTimeScale(float delta);

    // The persisted key of the level to play next.
    static constexpr const char* kCurrentLevelKey = "CurrentLevel";

private:
    void ShowLevel();
    void CollectCars();
    void ChoosePlayerCar();
    // Asks the advertising front, when there is one, for an interstitial before a scene change.
    void RequestInterstitial();

    engine::Ref<InitializePlayer> player1_;
    engine::Ref<CarController> playerCar1_;
    int currentLevel = 0;
    // The engine health line of the last frame, kept so an unchanged value is not formatted again.
    char healthText_[32] = {};
    std::size_t healthTextSize_ = 0;
    float healthLogged_ = 0.0f;
    bool healthTextValid_ = false;
};

}  // namespace curbside
