/*
 * Runs the mobile player's on-screen panel. Awake switches the panel off on other platforms and
 * hands the input component to the driving schemes; Start then restores the saved scheme and wires
 * the buttons. Clicks go to the input component, the game controller or the player controller,
 * each looked up when the click happens. Update copies the engine's health to the slider.
 * Subscriptions made through Bind are recorded in one list, which OnDestroy uses to remove them.
 */
#include "src/player/MobileUI.h"

#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "src/damage/DamageableObject.h"
#include "src/foundation/B.h"
#include "src/game/GameController.h"
#include "src/game/NotificationCenter.h"
#include "src/player/MobileControlRules.h"
#include "src/vehicles/CarController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(MobileUI)

void MobileUI::Awake() {
    gameObject()->SetActive(B::IsMobilePlatform());
    if (!gameObject()->activeSelf())
        return;
    // Schemes get their input here, before Start activates the selected one.
    for (const engine::Ref<BaseControls>& scheme : AllControls)
        if (BaseControls* s = scheme.get())
            s->Init(UserInput.get());
}

void MobileUI::Start() {
    // 1–2. Hide with the level's end; show the level being played.
    NotificationCenter::DefaultCenter()->AddObserver(this, "LevelCompleted");
    // Level 1 is shown when no level has been saved.
    if (engine::Text* level = LevelText.get())
        level->SetText(fmt::format("LEVEL {}", engine::PlayerPrefs::GetInt(GameController::kCurrentLevelKey, 1)));
    // 3.
    if (!gameObject()->activeInHierarchy())
        return;
    // 4.
    if (!PlayerController)
        PlayerController = GetComponentInParent<curbside::PlayerController>(true);
    // 5–6. The scheme chosen last time; a stored index that names no scheme shows the first, so the
    // player is never left without controls.
    Bind(SelectNextControl.get(), [this] { OnSelectNextControl(); });
    const int stored = engine::PlayerPrefs::GetInt(kControlsIndexKey, 0);
    // With three schemes, a stored 5 becomes 0. The corrected index is not written back; only
    // cycling to another scheme saves one.
    selectedIndex_ = MobileControlRules::ValidControlIndex(stored, static_cast<int>(AllControls.size()));
    SelectControl(selectedIndex_);
    // 7–8.
    BindCommandButtons();
    BindExitButton();
}

void MobileUI::Update() {
    engine::Slider* slider = HealthSlider.get();
    GameController* game = GameController::Instance();
    CarController* car = game ? game->PlayerCar1() : nullptr;
    DamageableObject* part = car ? car->EngineDamageableObject.get() : nullptr;
    // Health counts to 100 and the slider to 1, so 75 shows as 0.75. Without a car or engine part
    // the slider keeps its last value.
    if (slider && part)
        slider->SetValue(part->Health / 100.0f);
}

// A button may be destroyed before this panel, in which case its reference reads null and is
// skipped.
void MobileUI::OnDestroy() {
    for (const engine::Ref<engine::Button>& b : bound_)
        if (engine::Button* button = b.get())
            button->onClick.UnsubscribeOwner(this);
    bound_.clear();
}

// Reached through the notification centre: the name passed to AddObserver in Start has to match
// the one listed in NOTIFICATION_HANDLERS.
void MobileUI::LevelCompleted() {
    gameObject()->SetActive(false);
}

void MobileUI::OpenPauseMenu() {
    if (GameController* game = GameController::Instance())
        game->ShowPauseMenu();
}

// Goes through the whole list, so the previous scheme is switched off in the same pass that
// switches the new one on. Empty entries are skipped but still count as positions, which keeps
// saved indices aligned with the list.
void MobileUI::SelectControl(int index) {
    for (std::size_t i = 0; i < AllControls.size(); ++i) {
        BaseControls* scheme = AllControls[i].get();
        if (!scheme)
            continue;
        scheme->gameObject()->SetActive(static_cast<int>(i) == index);
        // A scheme can be switched on and still be hidden by an inactive parent; the label then
        // keeps its text.
        if (scheme->gameObject()->activeInHierarchy())
            if (engine::Text* text = CurrentControlText.get())
                text->SetText(scheme->gameObject()->name());
    }
}

void MobileUI::OnSelectNextControl() {
    selectedIndex_ = MobileControlRules::NextControlIndex(selectedIndex_, static_cast<int>(AllControls.size()));
    engine::PlayerPrefs::SetInt(kControlsIndexKey, selectedIndex_);
    SelectControl(selectedIndex_);
}

// Buttons left unset are ignored, so a layout may omit some of them. Subscribing with this panel
// as owner is what lets OnDestroy remove the handler; a direct subscription would miss the list.
void MobileUI::Bind(engine::Button* button, std::function<void()> action) {
    if (!button)
        return;
    button->onClick.Subscribe(std::move(action), this);
    bound_.emplace_back(button);
}

void MobileUI::BindCommandButtons() {
    // Handlers read the input through this panel, so a click after it is gone does nothing.
    const auto input = [this] { return UserInput.get(); };
    Bind(NextGearBtn.get(), [input] { if (auto* in = input()) in->NextGear(); });
    Bind(PrevGearBtn.get(), [input] { if (auto* in = input()) in->PrevGear(); });
    Bind(SwitchLightsBtn.get(), [input] { if (auto* in = input()) in->SwitchLights(); });
    Bind(SwitchLeftTurnSignalBtn.get(), [input] { if (auto* in = input()) in->SwitchLeftTurnSignal(); });
    Bind(SwitchRightTurnSignalBtn.get(), [input] { if (auto* in = input()) in->SwitchRightTurnSignal(); });
    Bind(SwitchAlarmBtn.get(), [input] { if (auto* in = input()) in->SwitchAlarm(); });
    Bind(ConnectTrailerBtn.get(), [input] { if (auto* in = input()) in->ConnectTrailer(); });
    Bind(ResetCarBtn.get(), [input] { if (auto* in = input()) in->ResetCar(); });
    Bind(ChangeViewBtn.get(), [input] { if (auto* in = input()) in->ChangeView(); });
    Bind(RestoreCarBtn.get(), [input] { if (auto* in = input()) in->RestoreCar(); });
    // These two act on the game itself, so they work without an input component.
    Bind(RestartSceneBtn.get(), [] { if (GameController* game = GameController::Instance()) game->RestartScene(); });
    Bind(SetNextCarBtn.get(), [] { if (GameController* game = GameController::Instance()) game->SetNextCar(); });
}

void MobileUI::BindExitButton() {
    engine::Button* exit = ExitFromCar.get();
    if (!exit)
        return;
    // Only a player who got into the car (rather than being put there by the game) can get out.
    curbside::PlayerController* player = PlayerController.get();
    // Decided once, when Start runs: EnterInCar must have been called by then for the button to
    // appear.
    const bool canExit = player && player->CanExitFromCar();
    exit->gameObject()->SetActive(canExit);
    if (canExit) {
        Bind(exit, [this] { if (curbside::PlayerController* p = PlayerController.get()) p->ExitFromCar(); });
    }
}

}  // namespace curbside
