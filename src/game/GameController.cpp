/*
 * Runs the game scene: it picks the saved level, shows that level's objects, gathers the cars,
 * places the player's car and binds a player controller to it. Start's order matters, since each
 * step uses what the earlier ones found. Afterwards the UI drives it through pausing, switching
 * cars, time scale and scene changes. Progress passes between scene loads through the saved level
 * number, which LevelSuccessfull raises and the next Start reads. Pausing is a time scale of 0
 * together with a visible pause panel.
 */
#include "src/game/GameController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "src/ai/BaseAIControl.h"
#include "src/effects/VehicleSFX.h"
#include "src/foundation/B.h"
#include "src/game/NotificationCenter.h"
#include "src/game/SettingsScreen.h"
#include "src/player/PlayerController.h"
#include "src/services/AdsController.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/VehicleController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(GameController)

namespace {

// Shown panels take clicks; hidden ones let them through to what lies below.
void SetPanelVisible(engine::CanvasGroup* panel, bool visible) {
    if (!panel)
        return;
    panel->SetAlpha(visible ? 1.0f : 0.0f);
    panel->SetInteractable(visible);
    panel->SetBlocksRaycasts(visible);
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (go)
        go->SetActive(active);
}

// The tolerance grows with the larger value, about 0.000001 near 1, so a scale stepped away from 1
// and back still counts as 1. The tiny floor lets two zeros compare equal.
bool Approximately(float a, float b) {
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                     8.0f * std::numeric_limits<float>::denorm_min());
    return std::fabs(b - a) < tolerance;
}

}  // namespace

void GameController::Start() {
    // 1. The saved level; a value outside the levels this scene holds starts from the first again.
    currentLevel =
        engine::PlayerPrefs::HasKey(kCurrentLevelKey) ? engine::PlayerPrefs::GetInt(kCurrentLevelKey) : 1;
    // This also handles the end of the game: finishing level 10 of 10 stores 11, and the next
    // start goes back to 1. A scene without levels skips the upper check and keeps the stored
    // number.
    if (currentLevel < 1 || (LevelCount() > 0 && currentLevel > LevelCount())) {
        currentLevel = 1;
        // What is stored is the level being played, so the next completion saves level 2.
        engine::PlayerPrefs::SetInt(kCurrentLevelKey, currentLevel);
    }
    // 2.
    ShowLevel();
    // 3.
    if (TimeScaleText)
        TimeScaleText->gameObject()->SetActive(false);
    // 4.
    if (StartPositions.empty())
        for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag("Respawn"))
            StartPositions.emplace_back(go->transform());
    // 5.
    CollectCars();
    // 6.
    ChoosePlayerCar();
    // 7.
    const std::size_t spawn = static_cast<std::size_t>(currentLevel - 1);
    // Needs the car chosen just before. A level without a spawn point leaves the car where it
    // stands.
    if (CarController* car = playerCar1_.get(); car && spawn < SpawnPoints.size() && SpawnPoints[spawn]) {
        engine::Transform* at = SpawnPoints[spawn]->transform();
        car->transform()->SetPosition(at->position());
        car->transform()->SetRotation(at->rotation());
        // The body gets the same pose as the transform, so the two agree before the next physics
        // step.
        if (engine::Rigidbody* rb = car->RB.get()) {
            rb->SetPosition(at->position());
            rb->SetRotation(at->rotation());
        }
    }
    // 8.
    UpdateSelectedCars();
    // 9.
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    // RestartScene leaves the time scale alone, so a restart from the pause panel, where it is 0,
    // gets moving again here.
    engine::Time::SetTimeScale(1.0f);
    // The settings screen opens from the pause panel, and a window that loses focus pauses the game.
    SettingsScreen::AttachToPausePanel(PauseMenu.get());
    engine::Application::focusChanged().Subscribe([this](bool focused) { OnFocusChanged(focused); }, this);
}

void GameController::OnDestroy() {
    // The subscribed callback captures this object and must not outlive it.
    engine::Application::focusChanged().UnsubscribeOwner(this);
    Singleton<GameController>::OnDestroy();
}

void GameController::OnFocusChanged(bool focused) {
    // Switching to another window pauses (the car held, its sounds with it); coming back does not
    // resume: the player does that from the pause panel. A completed level has its own panel.
    if (focused || IsPaused() || (GameMenu && GameMenu->alpha() > 0.0f))
        return;
    ShowPauseMenu();
}

// Switches everything off before switching one set on, so no other level's objects stay active.
// The three lists may differ in length, so each index is checked separately; level 1 uses entry 0.
void GameController::ShowLevel() {
    for (const auto& go : SpawnPoints) SetActive(go, false);
    for (const auto& go : Checkpoints) SetActive(go, false);
    for (const auto& go : Levels) SetActive(go, false);
    const std::size_t i = static_cast<std::size_t>(currentLevel - 1);
    if (i < SpawnPoints.size())
        SetActive(SpawnPoints[i], true);
    if (i < Checkpoints.size())
        SetActive(Checkpoints[i], true);
    if (i < Levels.size())
        SetActive(Levels[i], true);
}

// Cars already in AllCars keep their places and new ones go to the end, which fixes the order
// SetNextCar cycles through. AllVehicles is rebuilt from scratch and does include the cars an AI
// drives.
void GameController::CollectCars() {
    std::erase_if(AllCars, [](const engine::Ref<CarController>& c) { return c.get() == nullptr; });
    AllVehicles.clear();
    for (VehicleController* v : engine::FindObjectsOfType<VehicleController>()) AllVehicles.emplace_back(v);
    for (CarController* car : engine::FindObjectsOfType<CarController>()) {
        // A car an AI drives (a race opponent, a drift car, a pursuer) is not one the player switches to.
        if (car->GetComponent<BaseAIControl>())
            continue;
        const bool listed = std::any_of(AllCars.begin(), AllCars.end(),
                                        [&](const engine::Ref<CarController>& c) { return c.get() == car; });
        if (!listed)
            AllCars.emplace_back(car);
    }
}

// A car already chosen wins, then the first collected one, and only a scene without either builds
// one from the settings. It relies on CollectCars and the start positions having been filled
// first.
void GameController::ChoosePlayerCar() {
    if (playerCar1_)
        return;
    if (!AllCars.empty()) {
        playerCar1_ = AllCars.front().get();
        return;
    }
    const curbside::GameSettings* settings = B::GameSettings();
    if (!settings)
        return;
    for (const auto& vehicle : settings->AvailableVehicles) {
        if (!vehicle)
            continue;
        // The first entry that is a car: build it and keep it if its root carries a car.
        engine::GameObject* go = engine::Instantiate(static_cast<const engine::Template&>(*vehicle.get()));
        if (!go)
            continue;
        CarController* car = go->GetComponent<CarController>();
        if (!car) {
            // Removed at once, so a rejected vehicle does not stay in the scene while the next
            // entry is tried.
            engine::DestroyImmediate(go);
            continue;
        }
        if (!StartPositions.empty() && StartPositions.front()) {
            go->transform()->SetPosition(StartPositions.front()->position());
            go->transform()->SetRotation(StartPositions.front()->rotation());
        }
        playerCar1_ = car;
        // This car did not exist when CollectCars ran, so it is added to both lists by hand.
        AllVehicles.emplace_back(car);
        AllCars.emplace_back(car);
        return;
    }
}

void GameController::Update() {
    CarController* car = playerCar1_.get();
    if (!car)
        return;
    DamageableObject* part = car->EngineDamageableObject.get();
    if (!part)
        return;
    // The line goes out every frame; the number is formatted again only when it changed.
    if (!healthTextValid_ || part->Health != healthLogged_) {
        const auto end = fmt::format_to_n(healthText_, sizeof healthText_, "{}", part->Health);
        // format_to_n returns the length the full text would have had, which can exceed the
        // buffer; the smaller value is what was really written.
        healthTextSize_ = std::min(end.size, sizeof healthText_);
        healthLogged_ = part->Health;
        healthTextValid_ = true;
    }
    engine::Log::Write(engine::LogLevel::Info, std::string_view(healthText_, healthTextSize_));
}

void GameController::ShowPauseMenu() {
    SetPanelVisible(PauseMenu.get(), true);
    engine::Time::SetTimeScale(0.0f);
}

void GameController::HidePauseMenu() {
    SetPanelVisible(PauseMenu.get(), false);
    // Resuming means normal speed, whatever ChangeTimeScale had set before the pause.
    engine::Time::SetTimeScale(1.0f);
}

// The panel's alpha is the only record of being paused, so without a pause panel this is false
// even when the time scale is 0.
bool GameController::IsPaused() const {
    return PauseMenu && PauseMenu->alpha() > 0.0f;
}

void GameController::LevelSuccessfull() {
    // Posted before currentLevel is raised, so an observer that handles it straight away, such as
    // AutopilotSession, still reads the number of the finished level.
    NotificationCenter::DefaultCenter()->PostNotification(this, "LevelCompleted");
    SetPanelVisible(GameMenu.get(), true);
    if (InitializePlayer* player = Player1())
        if (VehicleController* v = player->Vehicle())
            v->gameObject()->SetActive(false);
    if (GameMenu)
        if (auto* sound = GameMenu->GetComponent<engine::AudioSource>())
            sound->Play();
    currentLevel += 1;
    // Saved here and not in NextLevel, so progress is kept even if the player goes to the menu.
    // The number may pass the last level; Start deals with that.
    engine::PlayerPrefs::SetInt(kCurrentLevelKey, currentLevel);
}

void GameController::SetNextCar() {
    // The outgoing car gives up its listener while playerCar1_ still points to it.
    if (CarController* car = playerCar1_.get())
        if (VehicleSFX* sfx = car->VehicleSFX())
            sfx->RemoveStudioListiner();
    if (AllCars.empty())
        return;  // nothing to switch to
    // Used only when there is no current car, and then picks the second in the list, or the only
    // one.
    int index = 1;
    if (CarController* car = playerCar1_.get()) {
        auto it = std::find_if(AllCars.begin(), AllCars.end(),
                               [&](const engine::Ref<CarController>& c) { return c.get() == car; });
        // A car missing from the list leads to the first entry; otherwise the one after it is
        // taken.
        index = it == AllCars.end() ? 0 : static_cast<int>(it - AllCars.begin()) + 1;
    }
    // Wraps round at the end: with three cars, the last one (index 2) gives 3, and 3 % 3 is 0.
    index %= static_cast<int>(AllCars.size());
    playerCar1_ = AllCars[static_cast<std::size_t>(index)].get();
    UpdateSelectedCars();
}

void GameController::UpdateSelectedCars() {
    // The controller is passed back in, so the first call builds it and later calls bind the same
    // one to another car.
    player1_ = UpdateSelectedCar(player1_.get(), playerCar1_.get());
}

InitializePlayer* GameController::UpdateSelectedCar(InitializePlayer* player, CarController* car) {
    if (!player) {
        const curbside::ResourcesSettings* resources = B::ResourcesSettings();
        const curbside::GameSettings* game = B::GameSettings();
        if (resources) {
            // Without game settings the platform counts as not mobile.
            const bool mobile = game && game->IsMobilePlatform();
            player = engine::Instantiate(mobile ? resources->PlayerControllerTemplate_ForMobile
                                                : resources->PlayerControllerTemplate);
        }
        if (!player)
            return nullptr;
    }
    // Vehicle() is used only after Initialize succeeds. If it fails, the controller is still
    // returned and keeps its old name.
    if (player->Initialize(car)) {
        const std::string& carName = player->Vehicle()->gameObject()->name();
        player->gameObject()->SetName(fmt::format("PlayerController_{0}", carName));
        engine::Log::Info("Player for {0} is initialized", carName);
    }
    return player;
}

void GameController::RequestInterstitial() {
    // Without an advertising front (a game started straight into this scene) a scene change just
    // happens.
    if (AdsController* ads = AdsController::Instance())
        ads->ShowInterstitialAd();
}

void GameController::RestartScene() {
    RequestInterstitial();
    engine::Scene& scene = engine::SceneManager::GetActiveScene();
    // A scene with a negative build index cannot be loaded by number, so its name is used.
    if (scene.buildIndex() >= 0)
        engine::SceneManager::LoadScene(scene.buildIndex());
    else
        engine::SceneManager::LoadScene(scene.name());
}

void GameController::SkipToNextLevel() {
    // The front's reward, for a video watched to the end, raises "CurrentLevel" and reloads the scene.
    if (AdsController* ads = AdsController::Instance())
        ads->ShowRewardedAd();
    engine::Log::Info("Show Rewarded Ad!");
}

void GameController::NextLevel() {
    RequestInterstitial();
    // The same scene serves every level: LevelSuccessfull has already saved the next number, and
    // Start picks it up after the load.
    engine::SceneManager::LoadScene("Game");
}

void GameController::MainMenu() {
    RequestInterstitial();
    engine::SceneManager::LoadScene("Menu");
}

void GameController::ChangeTimeScale(float delta) {
    // Keeps the scale between 0.1 and 2: 1.9 + 0.5 becomes 2, and 0.3 - 0.5 becomes 0.1, so
    // stepping down cannot freeze the game.
    const float scale = engine::Mathf::Clamp(engine::Time::timeScale() + delta, 0.1f, 2.0f);
    engine::Time::SetTimeScale(scale);
    if (engine::Text* text = TimeScaleText.get()) {
        // The label shows only while the speed differs from normal. Repeated float steps may not
        // land exactly on 1, hence the tolerant comparison.
        text->gameObject()->SetActive(!Approximately(scale, 1.0f));
        // Seven significant digits, so 1 + 6 × 0.1 reads 1.6 and not its float rounding.
        text->SetText(fmt::format("Time scale: {:.7g}", scale));
    }
}

}  // namespace curbside
