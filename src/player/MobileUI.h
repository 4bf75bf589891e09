#pragma once
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "src/game/NotificationObserver.h"
#include "src/player/BaseControls.h"
#include "src/player/CarControllerInput.h"
#include "src/player/PlayerController.h"

namespace curbside {

// The on-screen controls of the mobile player: the driving schemes (exactly one shown, a button
// cycles them and the choice is remembered), the command buttons of the input component, restart
// and next car, the engine's health bar and the level label. Exists only on a phone (or with
// --mobile); hides itself when the level is completed.
class MobileUI : public engine::Behaviour, public NotificationObserver {
public:
    static constexpr const char* kControlsIndexKey = "MobileControlsIndex";

    engine::Ref<CarControllerInput> UserInput;
    engine::Ref<curbside::PlayerController> PlayerController;  ///< found among the ancestors when unset
    engine::Ref<engine::Text> CurrentControlText;              ///< the shown scheme's object name
    std::vector<engine::Ref<BaseControls>> AllControls;        ///< the schemes, in cycling order
    engine::Ref<engine::Button> NextGearBtn;
    engine::Ref<engine::Button> PrevGearBtn;
    engine::Ref<engine::Button> SwitchLightsBtn;
    engine::Ref<engine::Button> SwitchLeftTurnSignalBtn;
    engine::Ref<engine::Button> SwitchRightTurnSignalBtn;
    engine::Ref<engine::Button> SwitchAlarmBtn;
    engine::Ref<engine::Button> ConnectTrailerBtn;
    engine::Ref<engine::Button> ResetCarBtn;
    engine::Ref<engine::Button> ChangeViewBtn;
    engine::Ref<engine::Button> RestoreCarBtn;
    engine::Ref<engine::Button> RestartSceneBtn;
    engine::Ref<engine::Button> SetNextCarBtn;
    engine::Ref<engine::Button> ExitFromCar;
    engine::Ref<engine::Button> SelectNextControl;
    engine::Ref<engine::Slider> HealthSlider;  ///< engine health, 0..1
    engine::Ref<engine::Text> LevelText;

    ENGINE_FIELDS(UserInput, PlayerController, CurrentControlText, AllControls, NextGearBtn, PrevGearBtn,
                  SwitchLightsBtn, SwitchLeftTurnSignalBtn, SwitchRightTurnSignalBtn, SwitchAlarmBtn,
                  ConnectTrailerBtn, ResetCarBtn, ChangeViewBtn, RestoreCarBtn, RestartSceneBtn, SetNextCarBtn,
                  ExitFromCar, SelectNextControl, HealthSlider, LevelText)

    int SelectedIndex() const { return selectedIndex_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void LevelCompleted();
    NOTIFICATION_HANDLERS(MobileUI, LevelCompleted)

    // For a designer-bound pause button.
    void OpenPauseMenu();
    void SelectControl(int index);
    void OnSelectNextControl();

private:
    void BindCommandButtons();
    void BindExitButton();
    // Every button this panel subscribed to, so it can let go of them when it goes.
    void Bind(engine::Button* button, std::function<void()> action);

    int selectedIndex_ = 0;
    std::vector<engine::Ref<engine::Button>> bound_;
};

}  // namespace curbside
