/*
 * Converts key codes to their text names and parses the spellings people write in configuration
 * back into key codes. Both directions share one name table whose position is the enumerator's
 * value, so the table and the enumeration must change together. Parsing first folds case and drops
 * spaces and underscores, then tries the everyday aliases, the single digits and the table names,
 * and finally the aliases again with dashes removed. Text that matches nothing yields an empty
 * optional, so the caller decides what an unknown key means.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>
#include <utility>

namespace engine {
namespace {

// Indexed by the enumerator value; keep in the order of the enumeration.
constexpr std::array<std::string_view, kKeyCodeCount> kNames = {
    "None",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "Alpha0",
    "Alpha1",
    "Alpha2",
    "Alpha3",
    "Alpha4",
    "Alpha5",
    "Alpha6",
    "Alpha7",
    "Alpha8",
    "Alpha9",
    "Keypad0",
    "Keypad1",
    "Keypad2",
    "Keypad3",
    "Keypad4",
    "Keypad5",
    "Keypad6",
    "Keypad7",
    "Keypad8",
    "Keypad9",
    "KeypadPeriod",
    "KeypadDivide",
    "KeypadMultiply",
    "KeypadMinus",
    "KeypadPlus",
    "KeypadEnter",
    "KeypadEquals",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "Space",
    "Return",
    "Escape",
    "Backspace",
    "Tab",
    "Delete",
    "Insert",
    "Home",
    "End",
    "PageUp",
    "PageDown",
    "UpArrow",
    "DownArrow",
    "LeftArrow",
    "RightArrow",
    "LeftShift",
    "RightShift",
    "LeftControl",
    "RightControl",
    "LeftAlt",
    "RightAlt",
    "CapsLock",
    "Minus",
    "Equals",
    "LeftBracket",
    "RightBracket",
    "Backslash",
    "Semicolon",
    "Quote",
    "BackQuote",
    "Comma",
    "Period",
    "Slash",
    "Mouse0",
    "Mouse1",
    "Mouse2",
    "Mouse3",
    "Mouse4",
    "JoystickButton0",
    "JoystickButton1",
    "JoystickButton2",
    "JoystickButton3",
    "JoystickButton4",
    "JoystickButton5",
    "JoystickButton6",
    "JoystickButton7",
    "JoystickButton8",
    "JoystickButton9",
    "JoystickButton10",
    "JoystickButton11",
    "JoystickButton12",
    "JoystickButton13",
    "JoystickButton14",
    "JoystickButton15",
    "JoystickButton16",
    "JoystickButton17",
    "JoystickButton18",
    "JoystickButton19",
};

// A forgotten name leaves the last slot an empty view, which fails this check. Two names swapped
// in the middle still pass, so order has to be checked by hand.
static_assert(kNames[kKeyCodeCount - 1] == "JoystickButton19", "name table out of step with KeyCode");

// Everyday spellings, compared after normalising (lower case, no separators).
constexpr std::pair<std::string_view, KeyCode> kAliases[] = {
    {"=", KeyCode::Equals},
    {"-", KeyCode::Minus},
    {"[", KeyCode::LeftBracket},
    {"]", KeyCode::RightBracket},
    {"\\", KeyCode::Backslash},
    {";", KeyCode::Semicolon},
    {"'", KeyCode::Quote},
    {"`", KeyCode::BackQuote},
    {",", KeyCode::Comma},
    {".", KeyCode::Period},
    {"/", KeyCode::Slash},
    {"enter", KeyCode::Return},
    {"esc", KeyCode::Escape},
    {"up", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow},
    {"left", KeyCode::LeftArrow},
    {"right", KeyCode::RightArrow},
    {"lshift", KeyCode::LeftShift},
    {"rshift", KeyCode::RightShift},
    {"lalt", KeyCode::LeftAlt},
    {"ralt", KeyCode::RightAlt},
    {"lctrl", KeyCode::LeftControl},
    {"rctrl", KeyCode::RightControl},
    {"leftctrl", KeyCode::LeftControl},
    {"rightctrl", KeyCode::RightControl},
    {"[8]", KeyCode::Keypad8},
    {"[2]", KeyCode::Keypad2},
    {"[4]", KeyCode::Keypad4},
    {"[6]", KeyCode::Keypad6},
    {"[+]", KeyCode::KeypadPlus},
    {"[-]", KeyCode::KeypadMinus},
    {"leftmouse", KeyCode::Mouse0},
    {"rightmouse", KeyCode::Mouse1},
    {"middlemouse", KeyCode::Mouse2},
    {"gamepada", KeyCode::JoystickButton0},
    {"gamepadb", KeyCode::JoystickButton1},
    {"gamepadx", KeyCode::JoystickButton2},
    {"gamepady", KeyCode::JoystickButton3},
    {"gamepadleftshoulder", KeyCode::JoystickButton4},
    {"gamepadrightshoulder", KeyCode::JoystickButton5},
    {"gamepadback", KeyCode::JoystickButton6},
    {"gamepadstart", KeyCode::JoystickButton7},
    {"gamepadleftstick", KeyCode::JoystickButton8},
    {"gamepadrightstick", KeyCode::JoystickButton9},
    {"gamepadguide", KeyCode::JoystickButton10},
    {"gamepaddpadup", KeyCode::JoystickButton11},
    {"gamepaddpaddown", KeyCode::JoystickButton12},
    {"gamepaddpadleft", KeyCode::JoystickButton13},
    {"gamepaddpadright", KeyCode::JoystickButton14},
};

// Dashes are kept here because "-" and "[-]" are keys in their own right; ParseKeyCode strips them
// later.
std::string Normalise(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '_')
            continue;
        // The cast matters: std::tolower is undefined for negative values, which a plain char can
        // hold for non-ASCII bytes.
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

}  // namespace

// The returned view points at a string literal, so it stays valid for the whole run. Out-of-range
// values read as "None", the same as KeyCode::None.
std::string_view KeyCodeName(KeyCode key) {
    int i = static_cast<int>(key);
    if (i < 0 || i >= kKeyCodeCount)
        return "None";
    return kNames[static_cast<size_t>(i)];
}

std::optional<KeyCode> ParseKeyCode(std::string_view name) {
    std::string n = Normalise(name);
    if (n.empty())
        return std::nullopt;
    // This pass must run before dashes are removed: "-" would otherwise become empty and "[-]"
    // would become "[]", and neither would match.
    for (const auto& [alias, key] : kAliases) {
        if (n == alias)
            return key;
    }
    // "keypad-8", "left-shift": a dash between words is a separator, a lone dash is the key itself.
    std::string joined;
    // Input made only of several dashes, such as "--", ends up empty here and matches nothing
    // below.
    for (char c : n) {
        if (c != '-')
            joined.push_back(c);
    }
    // "keypad 8" / "keypad8", "joystick button 3" / "gamepad button 3", a single digit "5".
    if (joined.size() == 1 && joined[0] >= '0' && joined[0] <= '9') {
        // Relies on Alpha0 to Alpha9 being consecutive: "5" gives Alpha0 + 5, which is Alpha5. A
        // bare digit therefore means the top row, never the keypad.
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (joined[0] - '0'));
    }
    // The 13 is the length of "gamepadbutton", so "Gamepad Button 3" becomes "joystickbutton3".
    // The 11 below does the same for "mousebutton", turning "mouse button 1" into "mouse1".
    if (joined.rfind("gamepadbutton", 0) == 0)
        joined = "joystickbutton" + joined.substr(13);
    if (joined.rfind("mousebutton", 0) == 0)
        joined = "mouse" + joined.substr(11);
    // Starts at 1 so that the text "None" is rejected instead of parsing as a key. The whole
    // string must match, so "joystickbutton1" cannot pick JoystickButton10, and "joystickbutton25"
    // finds nothing.
    for (int i = 1; i < kKeyCodeCount; ++i) {
        if (Normalise(kNames[static_cast<size_t>(i)]) == joined)
            return static_cast<KeyCode>(i);
    }
    // Catches aliases written with a dash: "left-ctrl" missed the first pass, but its joined form
    // "leftctrl" gives LeftControl.
    for (const auto& [alias, key] : kAliases) {
        if (joined == alias)
            return key;
    }
    return std::nullopt;
}

}  // namespace engine
