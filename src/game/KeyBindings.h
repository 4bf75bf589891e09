#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/input/GamepadAxis.h"
#include "engine/input/InputMap.h"
#include "engine/input/KeyCode.h"

namespace curbside {

// One side of a named axis of the input map: the keys that push it towards +1 (positive) or −1.
struct BindingTarget {
    std::string axis;
    bool negative = false;
};

// One line of the controls list: a command the player rebinds as a whole. A command may move several
// names of the input map together (steering drives "Steer" and "Horizontal", so both polling modes
// agree); analog commands also name the axes whose gamepad stick or trigger they set.
struct BindingRow {
    std::string label;
    std::vector<BindingTarget> keys;   ///< the first one is what the list shows
    std::vector<std::string> padAxes;  ///< analog commands: their stick or trigger; empty for buttons
};

// The three places a command can be bound in the list: two keyboard keys and the gamepad.
enum class BindingSlot { Key1 = 0, Key2 = 1, Pad = 2 };

// The rules of rebinding, on an input map and the list of commands, without any interface.
class KeyBindings {
public:
    KeyBindings() = delete;

    // The player's driving commands, in the order the settings screen lists them.
    static const std::vector<BindingRow>& Rows();

    // Keyboard keys of the command (of its first target), in the map's order.
    static std::vector<engine::KeyCode> KeyboardKeys(const engine::InputMap& map, const BindingRow& row);
    // The gamepad button of a button command, or the stick/trigger of an analog one.
    static std::optional<engine::KeyCode> PadButton(const engine::InputMap& map, const BindingRow& row);
    static std::optional<engine::GamepadAxis> PadAxis(const engine::InputMap& map, const BindingRow& row);
    // What the list shows in a slot: "W", "Left Shift", "Pad 5", "Left Stick X", or "-" when empty.
    static std::string SlotText(const engine::InputMap& map, const BindingRow& row, BindingSlot slot);
    static std::string KeyText(engine::KeyCode key);

    static bool IsPadButton(engine::KeyCode key);
    static bool IsMouseButton(engine::KeyCode key);
    // Keys the game keeps for itself: Escape (back, cancel), F11 (full screen), the level keys (F3
    // restart, N next car, = and - simulation speed) and the pad's d-pad (signals, alarm, trailer).
    static bool IsReserved(engine::KeyCode key);

    // The command (index into rows) other than `row` that already uses the key, if any; a key already
    // in the command's own other slot counts too.
    static std::optional<int> ConflictFor(const engine::InputMap& map, const std::vector<BindingRow>& rows, int row,
                                          BindingSlot slot, engine::KeyCode key);
    // The analog command with other axes that already uses this stick or trigger, if any.
    static std::optional<int> ConflictForAxis(const engine::InputMap& map, const std::vector<BindingRow>& rows,
                                              int row, engine::GamepadAxis axis);

    // Puts the key in the slot of every target of the command (replacing what was there, or adding
    // it); KeyCode::None empties the slot. A pad button goes in the Pad slot only, a keyboard key in
    // the key slots only; false when the key does not fit the slot or the map lacks the command's axes.
    static bool SetKey(engine::InputMap& map, const BindingRow& row, BindingSlot slot, engine::KeyCode key);
    // Makes the stick or trigger the analog command's only gamepad source.
    static bool SetPadAxis(engine::InputMap& map, const BindingRow& row, engine::GamepadAxis axis);
};

}  // namespace curbside
