/*
 * Reads and edits the key lists of an input map on behalf of the controls list. A row names one or
 * more axis sides: what is displayed comes from the first of them, while SetKey and SetPadAxis
 * write to all of them so they stay in step. Keyboard, mouse and pad codes share one list per
 * side, so a slot is found by filtering that list by kind and counting. IsReserved and the
 * conflict checks only report; SetKey consults neither, so a caller that wants unique keys has to
 * ask first.
 */
#include "src/game/KeyBindings.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

namespace curbside {

namespace {

using engine::InputAxisConfig;
using engine::InputMap;
using engine::KeyCode;

InputAxisConfig* FindAxis(InputMap& map, const std::string& name) {
    for (InputAxisConfig& a : map.axes)
        if (a.name == name)
            return &a;
    return nullptr;
}

const std::vector<KeyCode>* SideOf(const InputMap& map, const BindingTarget& t) {
    const InputAxisConfig* a = map.Find(t.axis);
    if (!a)
        return nullptr;
    return t.negative ? &a->negative : &a->positive;
}

// The result points into the map itself: null for an unknown axis, and not to be kept once axes
// are added or removed.
std::vector<KeyCode>* SideOf(InputMap& map, const BindingTarget& t) {
    InputAxisConfig* a = FindAxis(map, t.axis);
    if (!a)
        return nullptr;
    return t.negative ? &a->negative : &a->positive;
}

// "LeftShift" → "Left Shift", "Keypad8" → "Keypad 8", "F2" stays.
std::string Spaced(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // A run of capitals stays together, because a capital only starts a word after a character
        // that is not one. In a longer number only the first digit gets a space, since the next
        // one follows a digit: "Keypad10" becomes "Keypad 10".
        const bool boundary = i > 0 && ((std::isupper(static_cast<unsigned char>(c)) &&
                                         !std::isupper(static_cast<unsigned char>(name[i - 1]))) ||
                                        // digits after a word ("Keypad 8"), not after one letter ("F2")
                                        (std::isdigit(static_cast<unsigned char>(c)) && i >= 2 &&
                                         std::isalpha(static_cast<unsigned char>(name[i - 1])) &&
                                         std::isalpha(static_cast<unsigned char>(name[i - 2]))));
        if (boundary)
            out.push_back(' ');
        out.push_back(c);
    }
    return out;
}

bool Contains(const std::vector<KeyCode>& keys, KeyCode k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

}  // namespace

// Throttle and brake share Vertical for their keys but name only their own axis for the pad. A
// stick or trigger is set for a whole axis, not for one side, so listing Vertical there would make
// the two commands overwrite each other.
const std::vector<BindingRow>& KeyBindings::Rows() {
    static const std::vector<BindingRow> rows = {
        {"Steer left", {{"Steer", true}, {"Horizontal", true}}, {"Steer", "Horizontal"}},
        {"Steer right", {{"Steer", false}, {"Horizontal", false}}, {"Steer", "Horizontal"}},
        {"Throttle", {{"Acceleration", false}, {"Vertical", false}}, {"Acceleration"}},
        {"Brake / reverse", {{"BrakeReverse", false}, {"Vertical", true}}, {"BrakeReverse"}},
        {"Handbrake", {{"HandBrake", false}}, {}},
        {"Boost", {{"Boost", false}}, {}},
        {"Gear up", {{"NextGear", false}}, {}},
        {"Gear down", {{"PrevGear", false}}, {}},
        {"Lights", {{"SwitchLights", false}}, {}},
        {"Left signal", {{"SwitchLeftTurnLights", false}}, {}},
        {"Right signal", {{"SwitchRightTurnLights", false}}, {}},
        {"Hazard lights", {{"SwitchAlarm", false}}, {}},
        {"Trailer", {{"ConnectTrailer", false}}, {}},
        {"Reset car", {{"ResetCar", false}}, {}},
        {"Repair car", {{"RestoreCar", false}}, {}},
        {"Change view", {{"ChangeView", false}}, {}},
        {"Enter / exit", {{"EnterExit", false}}, {}},
        {"Lean forward", {{"Pitch", false}}, {"Pitch"}},
        {"Lean back", {{"Pitch", true}}, {"Pitch"}},
    };
    return rows;
}

bool KeyBindings::IsPadButton(KeyCode key) {
    // Relies on the pad buttons having consecutive codes; the upper end is exclusive.
    const int k = static_cast<int>(key);
    return k >= static_cast<int>(KeyCode::JoystickButton0) &&
           k < static_cast<int>(KeyCode::JoystickButton0) + engine::kJoystickButtonCount;
}

bool KeyBindings::IsMouseButton(KeyCode key) {
    const int k = static_cast<int>(key);
    return k >= static_cast<int>(KeyCode::Mouse0) && k <= static_cast<int>(KeyCode::Mouse4);
}

bool KeyBindings::IsReserved(KeyCode key) {
    switch (key) {
        case KeyCode::Escape:
        case KeyCode::F11:
        case KeyCode::F3:
        case KeyCode::N:
        case KeyCode::Equals:
        case KeyCode::Minus:
        case KeyCode::JoystickButton11:
        case KeyCode::JoystickButton12:
        case KeyCode::JoystickButton13:
        case KeyCode::JoystickButton14:
            return true;
        default:
            // Mouse buttons count as reserved as well, in line with SetKey, which refuses them in
            // every slot.
            return IsMouseButton(key);
    }
}

// Positions in the result are slot numbers, whatever else sits in the map's list: W, pad button 0,
// A gives W as Key1 and A as Key2. More than two keys can come back.
std::vector<KeyCode> KeyBindings::KeyboardKeys(const InputMap& map, const BindingRow& row) {
    std::vector<KeyCode> keys;
    if (row.keys.empty())
        return keys;
    if (const std::vector<KeyCode>* side = SideOf(map, row.keys.front()))
        for (KeyCode k : *side)
            if (!IsPadButton(k) && !IsMouseButton(k))
                keys.push_back(k);
    return keys;
}

std::optional<KeyCode> KeyBindings::PadButton(const InputMap& map, const BindingRow& row) {
    if (row.keys.empty())
        return std::nullopt;
    if (const std::vector<KeyCode>* side = SideOf(map, row.keys.front()))
        for (KeyCode k : *side)
            if (IsPadButton(k))
                return k;
    return std::nullopt;
}

// Only the first source of the first axis is reported; others may be in the map until SetPadAxis
// replaces the list.
std::optional<engine::GamepadAxis> KeyBindings::PadAxis(const InputMap& map, const BindingRow& row) {
    if (row.padAxes.empty())
        return std::nullopt;
    const InputAxisConfig* a = map.Find(row.padAxes.front());
    if (!a || a->gamepadAxes.empty())
        return std::nullopt;
    return a->gamepadAxes.front();
}

std::string KeyBindings::KeyText(KeyCode key) {
    if (key == KeyCode::None)
        return "-";
    const int k = static_cast<int>(key);
    if (IsPadButton(key))
        return fmt::format("Pad {}", k - static_cast<int>(KeyCode::JoystickButton0));
    // Handled before the name lookup so the number row reads as a bare digit: Alpha7 gives "7".
    if (k >= static_cast<int>(KeyCode::Alpha0) && k <= static_cast<int>(KeyCode::Alpha9))
        return fmt::format("{}", k - static_cast<int>(KeyCode::Alpha0));
    return Spaced(engine::KeyCodeName(key));
}

std::string KeyBindings::SlotText(const InputMap& map, const BindingRow& row, BindingSlot slot) {
    if (slot == BindingSlot::Pad) {
        // An analog command never falls back to showing a button here, matching SetKey, which
        // accepts none for it.
        if (!row.padAxes.empty()) {
            auto axis = PadAxis(map, row);
            return axis ? Spaced(engine::GamepadAxisName(*axis)) : "-";
        }
        auto button = PadButton(map, row);
        return button ? KeyText(*button) : "-";
    }
    const std::vector<KeyCode> keys = KeyboardKeys(map, row);
    // The enum value doubles as the index into the keyboard keys, which is why Pad has to be dealt
    // with first.
    const std::size_t i = static_cast<std::size_t>(slot);
    return i < keys.size() ? KeyText(keys[i]) : "-";
}

// Returns the first row in list order that holds the key on any of its targets, not just the
// displayed one. For the row being edited, a key already in the same slot is no conflict: with A
// as Key1, asking for A in Key1 passes, while asking for it in Key2 returns the row's own index.
std::optional<int> KeyBindings::ConflictFor(const InputMap& map, const std::vector<BindingRow>& rows, int row,
                                            BindingSlot slot, KeyCode key) {
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        if (r == row) {
            // Already the command's own key in another slot: binding it twice would gain nothing.
            const std::vector<KeyCode> own = KeyboardKeys(map, rows[static_cast<std::size_t>(r)]);
            for (std::size_t i = 0; i < own.size() && i < 2; ++i)
                if (own[i] == key && static_cast<int>(i) != static_cast<int>(slot))
                    return r;
            continue;
        }
        for (const BindingTarget& t : rows[static_cast<std::size_t>(r)].keys) {
            const std::vector<KeyCode>* side = SideOf(map, t);
            if (side && Contains(*side, key))
                return r;
        }
    }
    return std::nullopt;
}

std::optional<int> KeyBindings::ConflictForAxis(const InputMap& map, const std::vector<BindingRow>& rows, int row,
                                                engine::GamepadAxis axis) {
    // Rows are told apart by their whole axis list, so the two lean commands, both on Pitch, never
    // conflict with each other. `row` must be a valid index.
    const std::vector<std::string>& own = rows[static_cast<std::size_t>(row)].padAxes;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const std::vector<std::string>& other = rows[static_cast<std::size_t>(r)].padAxes;
        if (r == row || other.empty() || other == own)
            continue;  // steering left and right share their stick
        for (const std::string& name : other) {
            const InputAxisConfig* a = map.Find(name);
            if (a && std::find(a->gamepadAxes.begin(), a->gamepadAxes.end(), axis) != a->gamepadAxes.end())
                return r;
        }
    }
    return std::nullopt;
}

bool KeyBindings::SetKey(InputMap& map, const BindingRow& row, BindingSlot slot, KeyCode key) {
    const bool padSlot = slot == BindingSlot::Pad;
    // The two flags must agree: a pad button needs the Pad slot, a keyboard key a key slot. None
    // skips the test because it empties either kind.
    if (key != KeyCode::None && (IsPadButton(key) != padSlot || IsMouseButton(key)))
        return false;
    if (padSlot && !row.padAxes.empty() && key != KeyCode::None)
        return false;  // an analog command takes a stick or trigger there
    // Every target is checked before anything is written, so a refused call leaves the map
    // unchanged and the dereference below never meets a null.
    for (const BindingTarget& t : row.keys)
        if (!SideOf(map, t))
            return false;
    for (const BindingTarget& t : row.keys) {
        std::vector<KeyCode>& side = *SideOf(map, t);
        // Positions of this slot's kind of key in the list.
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < side.size(); ++i)
            if (padSlot ? IsPadButton(side[i]) : (!IsPadButton(side[i]) && !IsMouseButton(side[i])))
                at.push_back(i);
        // The slot counts only keys of its own kind. With W, pad button 3, A in the list, a key
        // slot sees positions 0 and 2, so Key2 replaces index 2 and the pad button keeps its
        // place.
        const std::size_t want = padSlot ? 0 : static_cast<std::size_t>(slot);
        if (key == KeyCode::None) {
            // The sources belong to the whole axis, so emptying the pad slot of "Steer left"
            // empties that of "Steer right" too. Repeating this for each target changes nothing
            // further.
            if (padSlot && !row.padAxes.empty()) {
                for (const std::string& name : row.padAxes)
                    if (InputAxisConfig* a = FindAxis(map, name))
                        a->gamepadAxes.clear();
            } else if (want < at.size()) {
                // The later keys move up: after Key1 is emptied, the former Key2 is displayed as
                // Key1.
                side.erase(side.begin() + static_cast<std::ptrdiff_t>(at[want]));
            }
            continue;
        }
        if (want < at.size())
            side[at[want]] = key;
        else
            side.push_back(key);
    }
    return true;
}

bool KeyBindings::SetPadAxis(InputMap& map, const BindingRow& row, engine::GamepadAxis axis) {
    if (row.padAxes.empty())
        return false;
    // As in SetKey, all names are checked first, so false means nothing was changed and the second
    // loop can dereference freely.
    for (const std::string& name : row.padAxes)
        if (!FindAxis(map, name))
            return false;
    for (const std::string& name : row.padAxes) FindAxis(map, name)->gamepadAxes = {axis};
    return true;
}

}  // namespace curbside
