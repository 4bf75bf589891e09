/*
 * Turns JSON text into input bindings and back. Parse hands the text to nlohmann::json, then
 * ReadMap walks the tree through small readers, each given the JSON path of its value for use in
 * messages. The first bad value throws a ParseError, which Parse turns into a message and a false
 * result. LoadFile puts file access in front of Parse, LoadOrDefaults adds the fallback to the
 * built-in text, and ToJson writes the format the readers take.
 */
#include "engine/input/InputMap.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/FileReader.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using nlohmann::json;

// The bindings the game ships with. content/input.json carries the same text so players can see and
// change it; a test keeps the two in step.
constexpr std::string_view kDefaultMap = R"json({
  "axes": [
    { "name": "Horizontal", "negative": ["LeftArrow", "A"], "positive": ["RightArrow", "D"],
      "gamepad": ["LeftStickX"], "deadZone": 0.19, "sensitivity": 3, "gravity": 3, "snap": true },
    { "name": "Vertical", "negative": ["DownArrow", "S"], "positive": ["UpArrow", "W"],
      "gamepad": ["LeftStickY"], "deadZone": 0.19, "sensitivity": 3, "gravity": 3, "snap": true },
    { "name": "Steer", "negative": ["LeftArrow", "A"], "positive": ["RightArrow", "D"],
      "gamepad": ["LeftStickX"], "deadZone": 0.19, "sensitivity": 3, "gravity": 3, "snap": true },
    { "name": "Acceleration", "positive": ["UpArrow", "W"], "gamepad": ["RightTrigger"],
      "deadZone": 0.05, "sensitivity": 3, "gravity": 3 },
    { "name": "BrakeReverse", "positive": ["DownArrow", "S"], "gamepad": ["LeftTrigger"],
      "deadZone": 0.05, "sensitivity": 3, "gravity": 3 },
    { "name": "Pitch", "negative": ["Keypad2"], "positive": ["Keypad8"], "gamepad": ["RightStickY"],
      "deadZone": 0.19, "sensitivity": 3, "gravity": 3, "snap": true },
    { "name": "NextGear", "positive": ["LeftShift", "JoystickButton5"] },
    { "name": "PrevGear", "positive": ["RightShift", "JoystickButton4"] },
    { "name": "SwitchLights", "positive": ["L", "JoystickButton9"] },
    { "name": "SwitchLeftTurnLights", "positive": ["Q"] },
    { "name": "SwitchRightTurnLights", "positive": ["E"] },
    { "name": "SwitchAlarm", "positive": ["X"] },
    { "name": "ConnectTrailer", "positive": ["T"] },
    { "name": "ResetCar", "positive": ["R", "JoystickButton1"] },
    { "name": "RestoreCar", "positive": ["F2", "JoystickButton8"] },
    { "name": "ChangeView", "positive": ["C", "JoystickButton6"] },
    { "name": "HandBrake", "positive": ["Space", "JoystickButton0"] },
    { "name": "Boost", "positive": ["LeftAlt", "JoystickButton2"] },
    { "name": "EnterExit", "positive": ["F", "JoystickButton3"] },
    { "name": "DpadX", "negative": ["JoystickButton13"], "positive": ["JoystickButton14"],
      "sensitivity": 1000, "gravity": 1000, "snap": true },
    { "name": "DpadY", "negative": ["JoystickButton12"], "positive": ["JoystickButton11"],
      "sensitivity": 1000, "gravity": 1000, "snap": true },
    { "name": "Mouse X", "mouse": "X", "scale": 0.1 },
    { "name": "Mouse Y", "mouse": "Y", "scale": 0.1 },
    { "name": "Mouse ScrollWheel", "mouse": "Wheel", "scale": 0.1 },
    { "name": "Submit", "positive": ["Return", "KeypadEnter", "JoystickButton0"] },
    { "name": "Cancel", "positive": ["Escape", "JoystickButton1"] }
  ],
  "tilt": { "left": ["Keypad4", "J"], "right": ["Keypad6", "K"], "forward": [], "back": [],
            "maxAngle": 60, "speed": 180 }
})json";

// Thrown by Fail and caught in Parse, so callers of InputMap see just a bool and a message.
struct ParseError {
    std::string message;
};

// Being noreturn, it lets a reader carry on after a check as if the value had the right type, and
// lets ReadMouseAxis end without a return.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw ParseError{fmt::format("{}: {}", path, what)};
}

// Both bounds are inclusive. The check is done on the double before narrowing, so 1e300 fails the
// range test instead of overflowing the float.
float ReadNumber(const json& v, const std::string& path, float min, float max) {
    if (!v.is_number())
        Fail(path, "expected a number");
    double d = v.get<double>();
    // NaN would pass both comparisons, so finiteness needs its own test.
    if (!std::isfinite(d) || d < min || d > max)
        Fail(path, fmt::format("must be between {} and {}", min, max));
    return static_cast<float>(d);
}

bool ReadBool(const json& v, const std::string& path) {
    if (!v.is_boolean())
        Fail(path, "expected true or false");
    return v.get<bool>();
}

// An empty list is valid and means that no key drives this direction, as the built-in tilt has for
// forward and back. One bad name rejects the whole map.
std::vector<KeyCode> ReadKeys(const json& v, const std::string& path) {
    if (!v.is_array())
        Fail(path, "expected a list of key names");
    std::vector<KeyCode> keys;
    for (size_t i = 0; i < v.size(); ++i) {
        // The second positive key of the third axis is reported as axes[2].positive[1].
        std::string p = fmt::format("{}[{}]", path, i);
        if (!v[i].is_string())
            Fail(p, "expected a key name");
        auto key = ParseKeyCode(v[i].get<std::string>());
        // None is refused as well: it stands for no key, so the binding would do nothing.
        if (!key || *key == KeyCode::None)
            Fail(p, fmt::format("unknown key \"{}\"", v[i].get<std::string>()));
        keys.push_back(*key);
    }
    return keys;
}

// Works like ReadKeys, but the spelling is looser, since ParseGamepadAxis ignores case, spaces,
// dashes and underscores.
std::vector<GamepadAxis> ReadGamepadAxes(const json& v, const std::string& path) {
    if (!v.is_array())
        Fail(path, "expected a list of gamepad axis names");
    std::vector<GamepadAxis> axes;
    for (size_t i = 0; i < v.size(); ++i) {
        std::string p = fmt::format("{}[{}]", path, i);
        if (!v[i].is_string())
            Fail(p, "expected a gamepad axis name");
        auto axis = ParseGamepadAxis(v[i].get<std::string>());
        if (!axis)
            Fail(p, fmt::format("unknown gamepad axis \"{}\"", v[i].get<std::string>()));
        axes.push_back(*axis);
    }
    return axes;
}

// Takes either case for the first letter of X, Y and Wheel, but "WHEEL" fails. "None" or an empty
// string means the same as leaving the field out.
MouseAxis ReadMouseAxis(const json& v, const std::string& path) {
    if (!v.is_string())
        Fail(path, "expected \"X\", \"Y\" or \"Wheel\"");
    std::string s = v.get<std::string>();
    if (s == "X" || s == "x")
        return MouseAxis::X;
    if (s == "Y" || s == "y")
        return MouseAxis::Y;
    if (s == "Wheel" || s == "wheel")
        return MouseAxis::Wheel;
    if (s == "None" || s.empty())
        return MouseAxis::None;
    Fail(path, fmt::format("unknown mouse axis \"{}\"", s));
}

// Starts from the InputAxisConfig defaults, so an entry changes just the fields it lists. NextGear
// lists its keys and keeps sensitivity 3 and dead zone 0.19.
InputAxisConfig ReadAxis(const json& v, const std::string& path) {
    if (!v.is_object())
        Fail(path, "expected an object");
    InputAxisConfig a;
    // Done ahead of the loop, which then takes the name without a test. contains has to come
    // first, because operator[] on a const json requires the key to exist.
    if (!v.contains("name") || !v["name"].is_string() || v["name"].get<std::string>().empty()) {
        Fail(path + ".name", "every entry needs a non-empty name");
    }
    // The ranges protect later arithmetic. The dead zone stays below 1 because ApplyDeadZone
    // divides by 1 - deadZone, and sensitivity stays above 0 or a held key would never move the
    // axis. Gravity may be 0, which leaves the axis where it stood when the key was let go. An
    // unknown field is an error, so a misspelt one is reported instead of quietly leaving the
    // default in force.
    for (const auto& [key, value] : v.items()) {
        std::string p = path + "." + key;
        if (key == "name")
            a.name = value.get<std::string>();
        else if (key == "positive")
            a.positive = ReadKeys(value, p);
        else if (key == "negative")
            a.negative = ReadKeys(value, p);
        else if (key == "gamepad")
            a.gamepadAxes = ReadGamepadAxes(value, p);
        else if (key == "mouse")
            a.mouse = ReadMouseAxis(value, p);
        else if (key == "deadZone")
            a.deadZone = ReadNumber(value, p, 0.0f, 0.99f);
        else if (key == "sensitivity")
            a.sensitivity = ReadNumber(value, p, 1e-6f, 1e9f);
        else if (key == "gravity")
            a.gravity = ReadNumber(value, p, 0.0f, 1e9f);
        else if (key == "snap")
            a.snap = ReadBool(value, p);
        else if (key == "scale")
            a.scale = ReadNumber(value, p, -1e6f, 1e6f);
        else if (key == "invert")
            a.invert = ReadBool(value, p);
        else
            Fail(p, "unknown field");
    }
    return a;
}

// Fields left out keep the TiltConfig defaults of 60 degrees and 180 degrees per second. maxAngle
// ends at 90, where the sine in UpdateTilt reaches its peak of 1.
TiltConfig ReadTilt(const json& v, const std::string& path) {
    if (!v.is_object())
        Fail(path, "expected an object");
    TiltConfig t;
    for (const auto& [key, value] : v.items()) {
        std::string p = path + "." + key;
        if (key == "left")
            t.left = ReadKeys(value, p);
        else if (key == "right")
            t.right = ReadKeys(value, p);
        else if (key == "forward")
            t.forward = ReadKeys(value, p);
        else if (key == "back")
            t.back = ReadKeys(value, p);
        else if (key == "maxAngle")
            t.maxAngle = ReadNumber(value, p, 0.0f, 90.0f);
        else if (key == "speed")
            t.speed = ReadNumber(value, p, 0.0f, 1e6f);
        else
            Fail(p, "unknown field");
    }
    return t;
}

// Returns a complete map or throws. "axes" is required, though its list may be empty; "tilt" is
// optional, and without it no key tilts.
InputMap ReadMap(const json& root) {
    if (!root.is_object())
        Fail("(root)", "expected an object with an \"axes\" list");
    InputMap map;
    if (!root.contains("axes"))
        Fail("axes", "missing");
    for (const auto& [key, value] : root.items()) {
        if (key == "axes") {
            if (!value.is_array())
                Fail("axes", "expected a list");
            // Axes are looked up by name, so a second entry under the same name could not be
            // reached that way. The comparison is exact: "Steer" and "steer" are two axes.
            std::set<std::string> seen;
            for (size_t i = 0; i < value.size(); ++i) {
                std::string p = fmt::format("axes[{}]", i);
                InputAxisConfig a = ReadAxis(value[i], p);
                if (!seen.insert(a.name).second)
                    Fail(p + ".name", fmt::format("\"{}\" is defined twice", a.name));
                map.axes.push_back(std::move(a));
            }
        } else if (key == "tilt") {
            map.tilt = ReadTilt(value, "tilt");
        } else {
            Fail(key, "unknown field");
        }
    }
    return map;
}

}  // namespace

// Exact, case-sensitive search from the front. The result points into axes, so it is valid only
// until that vector changes or the map goes away; null means the name is not there.
const InputAxisConfig* InputMap::Find(std::string_view name) const {
    for (const auto& a : axes) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

InputMap InputMap::Defaults() {
    // Parsed on the first call and kept; each caller gets a copy it may change.
    static const InputMap defaults = [] {
        InputMap m;
        std::string error;
        // The built-in text is ours; failing to read it is a programming error caught by the tests.
        Parse(kDefaultMap, m, error);
        return m;
    }();
    return defaults;
}

bool InputMap::Parse(std::string_view text, InputMap& out, std::string& error) {
    json root;
    // parse_error derives from json::exception, so its handler has to stand first or the byte
    // position would be lost.
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        error = fmt::format("not valid JSON at byte {}", e.byte);
        return false;
    } catch (const json::exception& e) {
        // A number too large for a double ("1e400") is an out_of_range error, not a parse_error.
        error = fmt::format("not valid JSON: {}", e.what());
        return false;
    }
    try {
        // The assignment happens after ReadMap has returned, so a throw leaves the caller's map as
        // it was. ParseError is the one type caught here: the readers test a value's type before
        // each get, and a new reader must do the same or an exception from json would escape.
        out = ReadMap(root);
    } catch (const ParseError& e) {
        error = e.message;
        return false;
    }
    return true;
}

bool InputMap::LoadFile(const std::string& path, InputMap& out, std::string& error) {
    std::string text, why;
    // A missing file gets a fixed message, while any other failure passes on the reason given by
    // the reader.
    switch (FileReader::Read(path, text, why)) {
        case FileReader::Status::Ok:
            break;
        case FileReader::Status::Missing:
            error = "cannot open the file";
            return false;
        default:
            error = "cannot read the file: " + why;
            return false;
    }
    return Parse(text, out, error);
}

namespace {
// Floats written as the short decimals a designer would type (0.19, not 0.189999998).
double Tidy(float v) {
    // Rounds to six decimals as a double: 0.19f becomes 190000 after scaling and rounding, then
    // 0.19. The smallest sensitivity the reader takes, 1e-6, comes out as 1e-6 and not as 0.
    return std::round(static_cast<double>(v) * 1e6) / 1e6;
}

nlohmann::ordered_json KeyList(const std::vector<KeyCode>& keys) {
    // Created as an array up front, because an untouched json value is null and ReadKeys would
    // reject that for an empty list.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (KeyCode k : keys) list.push_back(std::string(KeyCodeName(k)));
    return list;
}
}  // namespace

// ordered_json keeps fields in the order they are added, so the name leads each entry; plain json
// would sort them.
std::string InputMap::ToJson() const {
    using ojson = nlohmann::ordered_json;
    // Holds the defaults ReadAxis starts from. A field equal to its default is left out, and
    // reading the text back restores it. The exact comparison works because 0.19 read from text
    // narrows to the same float as 0.19f.
    const InputAxisConfig plain;
    ojson list = ojson::array();
    for (const InputAxisConfig& a : axes) {
        ojson e;
        e["name"] = a.name;
        if (!a.negative.empty())
            e["negative"] = KeyList(a.negative);
        if (!a.positive.empty())
            e["positive"] = KeyList(a.positive);
        if (!a.gamepadAxes.empty()) {
            ojson pads = ojson::array();
            for (GamepadAxis g : a.gamepadAxes) pads.push_back(std::string(GamepadAxisName(g)));
            e["gamepad"] = pads;
        }
        // None is already excluded, so the last branch can only be Wheel.
        if (a.mouse != MouseAxis::None)
            e["mouse"] = a.mouse == MouseAxis::X ? "X" : a.mouse == MouseAxis::Y ? "Y" : "Wheel";
        if (a.deadZone != plain.deadZone)
            e["deadZone"] = Tidy(a.deadZone);
        if (a.sensitivity != plain.sensitivity)
            e["sensitivity"] = Tidy(a.sensitivity);
        if (a.gravity != plain.gravity)
            e["gravity"] = Tidy(a.gravity);
        if (a.snap)
            e["snap"] = true;
        if (a.scale != plain.scale)
            e["scale"] = Tidy(a.scale);
        if (a.invert)
            e["invert"] = true;
        list.push_back(std::move(e));
    }
    ojson root;
    root["axes"] = std::move(list);
    ojson t;
    // Unlike the axes, tilt is written in full, with empty lists and default numbers included.
    t["left"] = KeyList(tilt.left);
    t["right"] = KeyList(tilt.right);
    t["forward"] = KeyList(tilt.forward);
    t["back"] = KeyList(tilt.back);
    t["maxAngle"] = Tidy(tilt.maxAngle);
    t["speed"] = Tidy(tilt.speed);
    root["tilt"] = std::move(t);
    return root.dump(2) + "\n";
}

// The file is read into a local map that is dropped on failure, so the result is either the file's
// bindings or the built-in ones, not a mix.
InputMap InputMap::LoadOrDefaults(const std::string& path) {
    InputMap map;
    std::string error;
    if (LoadFile(path, map, error))
        return map;
    Log::Error("Input map \"{0}\" not used ({1}); using the built-in bindings", path, error);
    return Defaults();
}

}  // namespace engine
