#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/input/InputMap.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "src/game/KeyBindings.h"

namespace curbside {

// The settings screen of the menu and the pause panel: display mode, the four volumes, the speed
// unit, the gearbox mode (quality and frame rate are the QualitySwitch and TargetFrameSwitch beside
// it) and the controls list, where a click on a slot waits for the new key, pad button or stick.
// Every change applies at once and is kept: the choices in the persisted store, the bindings in the
// player's copy of the input map (the shipped map stays the default).
class SettingsScreen : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> Panel;  ///< the visible screen, shown while open
    engine::Ref<engine::Button> DisplayButton;
    engine::Ref<engine::Text> DisplayText;
    engine::Ref<engine::Button> UnitsButton;
    engine::Ref<engine::Text> UnitsText;
    engine::Ref<engine::Button> GearboxButton;
    engine::Ref<engine::Text> GearboxText;
    std::vector<engine::Ref<engine::Slider>> VolumeSliders;  ///< master, engine, effects, UI
    std::vector<engine::Ref<engine::Text>> VolumeTexts;      ///< their values, same order
    // One line of the controls list, copied once per command: children "Label" (a text) and "Key1",
    // "Key2", "Pad" (buttons, each with a "Label" text).
    engine::Ref<engine::GameObject> RowTemplate;
    float RowSpacing = 40.0f;  ///< distance between two lines of the list (reference px)
    engine::Ref<engine::GameObject> Prompt;  ///< shown while waiting for a key
    engine::Ref<engine::Text> PromptText;
    engine::Ref<engine::Text> StatusText;  ///< conflicts and confirmations
    engine::Ref<engine::Button> ResetKeysButton;
    engine::Ref<engine::Button> BackButton;

    ENGINE_FIELDS(Panel, DisplayButton, DisplayText, UnitsButton, UnitsText, GearboxButton, GearboxText,
                  VolumeSliders, VolumeTexts, RowTemplate, RowSpacing, Prompt, PromptText, StatusText,
                  ResetKeysButton, BackButton)

    static constexpr const char* kTemplate = "templates/ui/Settings";
    static constexpr const char* kButtonTemplate = "templates/ui/SettingsButton";

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void Open();
    void Close();
    bool IsOpen() const { return open_; }
    // While a settings screen is open, and in the frame it closed, Escape belongs to it: the pause
    // panel must not take the same press.
    static bool OwnsEscape();

    // --- the controls list ---
    enum class Result { Ignored, Cancelled, Cleared, Refused, Bound };
    void BeginRebind(int row, BindingSlot slot);
    bool IsWaitingForKey() const { return waiting_; }
    // A key (or pad button) pressed while waiting: Escape cancels, Delete or Backspace empties the
    // slot, a reserved key or one another command uses is refused (and the screen says which), a key
    // that does not fit the slot is ignored; otherwise the command is rebound and the bindings saved.
    Result OfferKey(engine::KeyCode key);
    Result OfferPadAxis(engine::GamepadAxis axis);
    // Back to the shipped bindings; the player's copy is removed.
    void ResetKeys();
    const engine::InputMap& bindings() const { return map_; }
    std::string SlotText(int row, BindingSlot slot) const;
    std::string StatusLine() const;

    // --- the other settings, as the buttons and sliders change them ---
    void ToggleDisplay();
    void ToggleUnits();
    void NextGearbox();
    void SetVolume(int group, float percent);

    // Puts a settings screen into the scene and an opening button into the pause panel.
    static SettingsScreen* AttachToPausePanel(engine::CanvasGroup* pausePanel);

private:
    void BuildRows();
    void Refresh();
    void RefreshRow(int row);
    void ShowPrompt(bool shown, const std::string& text = {});
    void SetStatus(const std::string& text);
    Result Bind(engine::KeyCode key);
    void ApplyAndSave();
    void PollWaiting();

    struct Line {
        std::array<engine::Ref<engine::Text>, 3> slots;
    };
    std::vector<Line> lines_;
    bool built_ = false;
    bool open_ = false;
    bool waiting_ = false;
    int waitRow_ = -1;
    BindingSlot waitSlot_ = BindingSlot::Key1;
    engine::InputMap map_;
};

}  // namespace curbside
