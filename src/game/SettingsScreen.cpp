/*
 * Runs the settings screen: it shows and hides the panel, displays the stored choices and rebinds
 * the controls. Callbacks subscribed in Awake change a setting at once and redraw from the stored
 * value. Rebinding is a small state machine: BeginRebind marks one row and slot as waiting, Update
 * polls the devices through PollWaiting, and OfferKey or OfferPadAxis either ends the wait or
 * keeps it going. Edits are made in map_, a working copy taken in Open, which ApplyAndSave hands
 * to the input system and then writes out. Two file-wide variables let other code ask whether
 * Escape is taken.
 */
#include "src/game/SettingsScreen.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/UserInputMap.h"
#include "engine/platform/Screen.h"
#include "engine/platform/WindowSettings.h"
#include "engine/ui/RectTransform.h"
#include "src/foundation/PlayerSettings.h"
#include "src/game/SettingsButton.h"
#include "src/hud/DashboardRules.h"
#include "src/player/CarControllerInput.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(SettingsScreen)

namespace {

// Shared by all instances, since the menu and the pause panel can each have a screen; each open
// screen adds exactly one.
int gOpenScreens = 0;
// Frame of the latest Close by any screen; -1 means none has closed yet.
int gClosedFrame = -1;

// A stick or trigger counts as chosen once it is pushed this far.
constexpr float kAxisChosen = 0.6f;

// Child names in the row template, indexed by the BindingSlot value cast to int, so the order here
// must match that enum.
constexpr const char* kSlotNames[3] = {"Key1", "Key2", "Pad"};

const char* GroupName(int group) {
    switch (static_cast<engine::AudioMixerGroup>(group)) {
        case engine::AudioMixerGroup::Master:
            return "Master";
        case engine::AudioMixerGroup::Engine:
            return "Engine";
        case engine::AudioMixerGroup::Effects:
            return "Effects";
        case engine::AudioMixerGroup::UI:
            return "Interface";
    }
    return "";
}

// The defaults that ResetKeys loads; saving goes to the player's own path instead, so this file is
// only read here.
std::filesystem::path ShippedMap() {
    return engine::Assets::ContentRoot() / "input.json";
}

// A null object, a missing child and a child without a Text all give null, so callers need a
// single check.
engine::Text* ChildText(engine::GameObject* go, const std::string& path) {
    engine::Transform* t = go ? go->transform()->Find(path) : nullptr;
    return t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
}

void Subscribe(const engine::Ref<engine::Button>& button, const void* owner, std::function<void()> f) {
    if (engine::Button* b = button.get())
        b->onClick.Subscribe(std::move(f), owner);
}

void Unsubscribe(const engine::Ref<engine::Button>& button, const void* owner) {
    if (engine::Button* b = button.get())
        b->onClick.UnsubscribeOwner(owner);
}

}  // namespace

// The callbacks capture this, so each is registered with this as its owner; OnDestroy uses the
// same pointer to remove them.
void SettingsScreen::Awake() {
    if (Panel)
        Panel->SetActive(false);
    if (Prompt)
        Prompt->SetActive(false);
    if (RowTemplate)
        RowTemplate->SetActive(false);
    Subscribe(DisplayButton, this, [this] { ToggleDisplay(); });
    Subscribe(UnitsButton, this, [this] { ToggleUnits(); });
    Subscribe(GearboxButton, this, [this] { NextGearbox(); });
    Subscribe(ResetKeysButton, this, [this] { ResetKeys(); });
    Subscribe(BackButton, this, [this] { Close(); });
    // A slider's index is also its mixer group number, so the list has to follow the order of the
    // AudioMixerGroup enum.
    for (std::size_t g = 0; g < VolumeSliders.size(); ++g)
        if (engine::Slider* slider = VolumeSliders[g].get()) {
            // The range is set before the subscription below, so a value change it causes cannot
            // reach SetVolume and overwrite the stored volume.
            slider->SetMinValue(0.0f);
            slider->SetMaxValue(100.0f);
            slider->SetWholeNumbers(true);
            const int group = static_cast<int>(g);
            slider->onValueChanged.Subscribe([this, group](float v) { SetVolume(group, v); }, this);
        }
}

void SettingsScreen::OnDestroy() {
    // A screen destroyed while open gives its count back here, because Close is not called;
    // otherwise OwnsEscape would stay true for the rest of the run.
    if (open_)
        --gOpenScreens;
    open_ = false;
    Unsubscribe(DisplayButton, this);
    Unsubscribe(UnitsButton, this);
    Unsubscribe(GearboxButton, this);
    Unsubscribe(ResetKeysButton, this);
    Unsubscribe(BackButton, this);
    for (const auto& slider : VolumeSliders)
        if (slider)
            slider->onValueChanged.UnsubscribeOwner(this);
}

bool SettingsScreen::OwnsEscape() {
    // Close lowers the count at once, so the frame test keeps the claim until the next frame,
    // whichever component happens to update first.
    return gOpenScreens > 0 || gClosedFrame == engine::Time::frameCount();
}

void SettingsScreen::Open() {
    // Counting the same screen twice would leave gOpenScreens above zero after its single Close.
    if (open_)
        return;
    open_ = true;
    ++gOpenScreens;
    // A fresh copy at each opening picks up bindings changed since the last one, for example
    // through another settings screen.
    if (engine::InputSystem* input = engine::InputSystem::current())
        map_ = input->inputMap();
    if (Panel)
        Panel->SetActive(true);
    // The rows must exist before Refresh, which writes the slot texts through lines_.
    BuildRows();
    SetStatus("");
    Refresh();
}

void SettingsScreen::Close() {
    if (!open_)
        return;
    // Closing during a wait drops it without touching map_, so the old binding stays; the cell
    // still showing "..." is rewritten by Refresh at the next Open.
    waiting_ = false;
    ShowPrompt(false);
    open_ = false;
    --gOpenScreens;
    gClosedFrame = engine::Time::frameCount();
    if (Panel)
        Panel->SetActive(false);
}

void SettingsScreen::Update() {
    if (!open_)
        return;
    // While waiting, Escape belongs to OfferKey. Returning here keeps one press from both
    // cancelling the wait and closing the screen.
    if (waiting_) {
        PollWaiting();
        return;
    }
    if (engine::InputSystem* input = engine::InputSystem::current(); input && input->GetKeyDown(engine::KeyCode::Escape))
        Close();
}

void SettingsScreen::PollWaiting() {
    engine::InputSystem* input = engine::InputSystem::current();
    if (!input)
        return;
    const engine::KeyCode key = input->FirstKeyDown();
    // Mouse buttons are skipped, so a click during the wait is not taken as the new binding. Pad
    // buttons arrive as key codes too and go the same way.
    if (key != engine::KeyCode::None && !KeyBindings::IsMouseButton(key)) {
        OfferKey(key);
        return;
    }
    // The index needs no check: waiting_ is set only in BeginRebind, which has already tested the
    // row against this table.
    const BindingRow& row = KeyBindings::Rows()[static_cast<std::size_t>(waitRow_)];
    if (waitSlot_ != BindingSlot::Pad || row.padAxes.empty())
        return;
    for (int pad = 0; pad < input->gamepadCount(); ++pad)
        for (int a = 0; a < engine::kGamepadAxisCount; ++a) {
            const auto axis = static_cast<engine::GamepadAxis>(a);
            // Either direction counts, so -0.7 is accepted as well as 0.7, while 0.6 itself is
            // not. The first match wins, going pad by pad and then axis by axis.
            if (std::fabs(input->GetGamepadAxis(pad, axis)) > kAxisChosen) {
                OfferPadAxis(axis);
                return;
            }
        }
}

// ---- the controls list ----------------------------------------------------------------------------

void SettingsScreen::BuildRows() {
    // The rows are built once and kept for later openings. Without a template lines_ stays empty,
    // and the row refreshes do nothing.
    if (built_ || !RowTemplate)
        return;
    built_ = true;
    engine::GameObject* proto = RowTemplate.get();
    auto* protoRect = proto->GetComponent<engine::RectTransform>();
    const engine::Vector2 origin = protoRect ? protoRect->anchoredPosition() : engine::Vector2{};
    const auto& rows = KeyBindings::Rows();
    lines_.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::GameObject* line = engine::Instantiate(proto, proto->transform()->parent());
        line->SetName(fmt::format("Row_{0}", i));
        // Rows run downwards from the template's own position: with a spacing of 40, row 0 sits on
        // it and row 3 is 120 lower.
        if (auto* rect = line->GetComponent<engine::RectTransform>())
            rect->SetAnchoredPosition({origin.x, origin.y - RowSpacing * static_cast<float>(i)});
        // Awake switched the template off, so the copy has to be switched on.
        line->SetActive(true);
        if (engine::Text* label = ChildText(line, "Label"))
            label->SetText(rows[i].label);
        for (int s = 0; s < 3; ++s) {
            // A slot child missing from the template leaves its reference null, and RefreshRow
            // skips it.
            engine::Transform* cell = line->transform()->Find(kSlotNames[s]);
            if (!cell)
                continue;
            if (auto* button = cell->gameObject()->GetComponent<engine::Button>()) {
                // Row and slot are captured by value, because the callback runs long after the
                // loop has ended.
                const int row = static_cast<int>(i);
                const auto slot = static_cast<BindingSlot>(s);
                button->onClick.Subscribe([this, row, slot] { BeginRebind(row, slot); }, this);
            }
            lines_[i].slots[static_cast<std::size_t>(s)] = ChildText(cell->gameObject(), "Label");
        }
    }
    // The prompt covers the list, which was just added after it.
    if (Prompt)
        Prompt->transform()->SetAsLastSibling();
}

void SettingsScreen::BeginRebind(int row, BindingSlot slot) {
    const auto& rows = KeyBindings::Rows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    // Choosing another slot during a wait moves the wait there; the earlier row gets its real text
    // back in place of "...".
    if (waiting_)
        RefreshRow(waitRow_);
    waiting_ = true;
    waitRow_ = row;
    waitSlot_ = slot;
    const BindingRow& r = rows[static_cast<std::size_t>(row)];
    // lines_ can be shorter than the table when the list was not built; the wait then starts
    // without the "..." mark.
    if (engine::Text* cell = row < static_cast<int>(lines_.size())
                                 ? lines_[static_cast<std::size_t>(row)].slots[static_cast<std::size_t>(slot)].get()
                                 : nullptr)
        cell->SetText("...");
    // The wording follows what will be accepted: a pad slot takes buttons if its row has no axes,
    // and otherwise only a stick or trigger.
    std::string what = slot != BindingSlot::Pad ? "Press a key" : r.padAxes.empty() ? "Press a pad button" : "Move a stick or trigger";
    ShowPrompt(true, fmt::format("{0} for {1}\nDelete clears it, Esc cancels", what, r.label));
    SetStatus("");
}

SettingsScreen::Result SettingsScreen::OfferKey(engine::KeyCode key) {
    if (!waiting_)
        return Result::Ignored;
    if (key == engine::KeyCode::Escape) {
        waiting_ = false;
        ShowPrompt(false);
        RefreshRow(waitRow_);
        return Result::Cancelled;
    }
    // Delete and Backspace are caught here, and Escape above, before Bind sees them, so none of
    // the three can be bound to a command.
    if (key == engine::KeyCode::Delete || key == engine::KeyCode::Backspace) {
        const BindingRow& row = KeyBindings::Rows()[static_cast<std::size_t>(waitRow_)];
        waiting_ = false;
        ShowPrompt(false);
        // If the slot cannot be cleared, nothing is saved and the row's text is restored; the wait
        // has ended either way.
        if (!KeyBindings::SetKey(map_, row, waitSlot_, engine::KeyCode::None)) {
            RefreshRow(waitRow_);
            return Result::Ignored;
        }
        ApplyAndSave();
        SetStatus(fmt::format("{0}: slot cleared", row.label));
        RefreshRow(waitRow_);
        return Result::Cleared;
    }
    return Bind(key);
}

// Every return before waiting_ is cleared leaves the wait running, so after a refusal the player
// can press another key straight away.
SettingsScreen::Result SettingsScreen::Bind(engine::KeyCode key) {
    const auto& rows = KeyBindings::Rows();
    const BindingRow& row = rows[static_cast<std::size_t>(waitRow_)];
    const bool padSlot = waitSlot_ == BindingSlot::Pad;
    // A key of the other kind, or a button where a stick is wanted: keep waiting for one that fits.
    if (KeyBindings::IsPadButton(key) != padSlot || (padSlot && !row.padAxes.empty()))
        return Result::Ignored;
    if (KeyBindings::IsReserved(key)) {
        SetStatus(fmt::format("{0} is kept for the game; choose another", KeyBindings::KeyText(key)));
        return Result::Refused;
    }
    // The result is a row index, used to name the command that already holds the key; map_ has not
    // been changed at this point.
    if (auto other = KeyBindings::ConflictFor(map_, rows, waitRow_, waitSlot_, key)) {
        SetStatus(fmt::format("{0} is already bound to {1}; choose another",
                              KeyBindings::KeyText(key), rows[static_cast<std::size_t>(*other)].label));
        return Result::Refused;
    }
    if (!KeyBindings::SetKey(map_, row, waitSlot_, key))
        return Result::Ignored;
    waiting_ = false;
    ShowPrompt(false);
    ApplyAndSave();
    SetStatus(fmt::format("{0}: {1}", row.label, KeyBindings::KeyText(key)));
    RefreshRow(waitRow_);
    return Result::Bound;
}

SettingsScreen::Result SettingsScreen::OfferPadAxis(engine::GamepadAxis axis) {
    if (!waiting_ || waitSlot_ != BindingSlot::Pad)
        return Result::Ignored;
    const auto& rows = KeyBindings::Rows();
    const BindingRow& row = rows[static_cast<std::size_t>(waitRow_)];
    // Rows without axes take a pad button instead, which comes in through OfferKey and Bind.
    if (row.padAxes.empty())
        return Result::Ignored;
    const std::string name(engine::GamepadAxisName(axis));
    if (auto other = KeyBindings::ConflictForAxis(map_, rows, waitRow_, axis)) {
        SetStatus(fmt::format("{0} is already bound to {1}; choose another", name,
                              rows[static_cast<std::size_t>(*other)].label));
        return Result::Refused;
    }
    if (!KeyBindings::SetPadAxis(map_, row, axis))
        return Result::Ignored;
    waiting_ = false;
    ShowPrompt(false);
    ApplyAndSave();
    SetStatus(fmt::format("{0}: {1}", row.label, name));
    Refresh();  // both steering lines share their stick
    return Result::Bound;
}

// Any pending wait is dropped first, so a key pressed afterwards cannot be written into the
// restored map.
void SettingsScreen::ResetKeys() {
    waiting_ = false;
    ShowPrompt(false);
    map_ = engine::InputMap::LoadOrDefaults(ShippedMap().string());
    if (engine::InputSystem* input = engine::InputSystem::current())
        input->SetInputMap(map_);
    // ApplyAndSave is not used here, because it would write a new player copy instead of leaving
    // none.
    engine::UserInputMap::Remove(engine::UserInputMap::Path());
    SetStatus("Keys are back to the defaults");
    Refresh();
}

// The input system gets the map before the save is tried, so the new keys work even when writing
// fails.
void SettingsScreen::ApplyAndSave() {
    if (engine::InputSystem* input = engine::InputSystem::current())
        input->SetInputMap(map_);
    if (!engine::UserInputMap::Save(map_, engine::UserInputMap::Path()))
        SetStatus("The new keys work for now but could not be saved");
}

// Reads map_, the copy being edited, not the input system. A row outside the table gives an empty
// string.
std::string SettingsScreen::SlotText(int row, BindingSlot slot) const {
    const auto& rows = KeyBindings::Rows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return {};
    return KeyBindings::SlotText(map_, rows[static_cast<std::size_t>(row)], slot);
}

// The message is not stored separately but read back from the label, so without a StatusText the
// result is empty.
std::string SettingsScreen::StatusLine() const {
    return StatusText ? StatusText->text() : std::string();
}

// ---- the other settings ---------------------------------------------------------------------------

void SettingsScreen::ToggleDisplay() {
    engine::WindowSettings::ToggleFullScreen();
    Refresh();
}

void SettingsScreen::ToggleUnits() {
    PlayerSettings::SetUnits(PlayerSettings::Units() == MeasurementSystem::KM ? MeasurementSystem::Mile
                                                                              : MeasurementSystem::KM);
    Refresh();
}

void SettingsScreen::NextGearbox() {
    // ApplyGearboxChoice is passed no value, so the choice has to be stored before the cars are
    // told.
    PlayerSettings::SetGearboxChoice(PlayerSettings::NextGearbox(PlayerSettings::GearboxChoice()));
    // The car being driven changes gearbox now, not at the next start.
    for (CarControllerInput* input : engine::FindObjectsOfType<CarControllerInput>(true)) input->ApplyGearboxChoice();
    Refresh();
}

void SettingsScreen::SetVolume(int group, float percent) {
    if (group < 0 || group >= engine::kAudioMixerGroupCount)
        return;
    // The store takes whole percents and lround rounds halves away from zero, so 49.5 is kept as
    // 50.
    PlayerSettings::SetVolumePercent(static_cast<engine::AudioMixerGroup>(group), static_cast<int>(std::lround(percent)));
    // The label shows the value read back from the store, so it matches what was kept rather than
    // what was asked for.
    if (static_cast<std::size_t>(group) < VolumeTexts.size())
        if (engine::Text* text = VolumeTexts[static_cast<std::size_t>(group)].get())
            text->SetText(fmt::format("{0}  {1}%", GroupName(group),
                                      PlayerSettings::VolumePercent(static_cast<engine::AudioMixerGroup>(group))));
}

void SettingsScreen::Refresh() {
    if (engine::Text* t = DisplayText.get())
        t->SetText(engine::Screen::fullScreen() ? "Display: Full screen" : "Display: Window");
    if (engine::Text* t = UnitsText.get())
        t->SetText(PlayerSettings::Units() == MeasurementSystem::Mile ? "Speed: mph" : "Speed: km/h");
    if (engine::Text* t = GearboxText.get()) {
        const auto g = PlayerSettings::GearboxChoice();
        t->SetText(g == PlayerSettings::Gearbox::Manual      ? "Gearbox: Manual"
                   : g == PlayerSettings::Gearbox::Automatic ? "Gearbox: Automatic"
                                                             : "Gearbox: As the car is built");
    }
    for (std::size_t g = 0; g < VolumeSliders.size(); ++g) {
        const auto group = static_cast<engine::AudioMixerGroup>(g);
        // Setting the value with a notification would call SetVolume and write to the store during
        // what should be a plain redraw.
        if (engine::Slider* slider = VolumeSliders[g].get())
            slider->SetValueWithoutNotify(static_cast<float>(PlayerSettings::VolumePercent(group)));
        // The two lists are separate fields, so there may be fewer texts than sliders; the extra
        // sliders simply have no label.
        if (g < VolumeTexts.size())
            if (engine::Text* text = VolumeTexts[g].get())
                text->SetText(fmt::format("{0}  {1}%", GroupName(static_cast<int>(g)), PlayerSettings::VolumePercent(group)));
    }
    for (int r = 0; r < static_cast<int>(lines_.size()); ++r) RefreshRow(r);
}

// The range check matters when the list was never built: waitRow_ can then be a valid table row
// while lines_ is empty.
void SettingsScreen::RefreshRow(int row) {
    if (row < 0 || row >= static_cast<int>(lines_.size()))
        return;
    for (int s = 0; s < 3; ++s)
        if (engine::Text* t = lines_[static_cast<std::size_t>(row)].slots[static_cast<std::size_t>(s)].get())
            t->SetText(SlotText(row, static_cast<BindingSlot>(s)));
}

// The text is used only when showing; hiding leaves the old wording in place until the next prompt
// replaces it.
void SettingsScreen::ShowPrompt(bool shown, const std::string& text) {
    if (Prompt)
        Prompt->SetActive(shown);
    if (engine::Text* t = PromptText.get(); t && shown)
        t->SetText(text);
}

void SettingsScreen::SetStatus(const std::string& text) {
    if (engine::Text* t = StatusText.get())
        t->SetText(text);
}

// ---- the pause panel ------------------------------------------------------------------------------

SettingsScreen* SettingsScreen::AttachToPausePanel(engine::CanvasGroup* pausePanel) {
    if (!pausePanel)
        return nullptr;
    engine::DataErrors errors;
    auto screenTemplate = engine::Template::Load(kTemplate, errors);
    // The button is loaded only after the screen succeeded, since it would have nothing to open;
    // errors collects the messages of both loads for the log.
    auto buttonTemplate = screenTemplate ? engine::Template::Load(kButtonTemplate, errors) : nullptr;
    if (!screenTemplate || !buttonTemplate) {
        engine::Log::Error("Settings not offered in the pause panel: {0}", errors.ToString());
        return nullptr;
    }
    // The screen is created without a parent, while the button goes under the pause panel.
    engine::GameObject* screenObject = engine::Instantiate(*screenTemplate);
    SettingsScreen* screen = screenObject ? screenObject->GetComponent<SettingsScreen>() : nullptr;
    engine::GameObject* buttonObject = engine::Instantiate(*buttonTemplate, pausePanel->transform());
    SettingsButton* button = buttonObject ? buttonObject->GetComponent<SettingsButton>() : nullptr;
    if (!screen || !button) {
        engine::Log::Error("Settings not offered in the pause panel: {0} or {1} lacks its component", kTemplate,
                           kButtonTemplate);
        return nullptr;
    }
    // Linking them after creation is enough, because SettingsButton reads Screen at the click and
    // not in Awake.
    button->Screen = screen;
    return screen;
}

}  // namespace curbside
