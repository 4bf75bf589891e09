/*
 * Turns JSON text into a time-ordered list of keys, or refuses it as a whole with a message that
 * names the faulty path. Parse checks the root first and then walks the keys in file order,
 * sending numbers through ReadRange and switches through ReadFlag. It returns at the first fault,
 * so a caller gets a complete script or nothing. Load puts file reading in front of Parse and the
 * file name in front of its message.
 */
#include "src/vehicles/CarDriveScript.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/FileReader.h"

namespace curbside {

namespace {

using nlohmann::json;

// Both ends of the range are allowed, and `out` is written on success alone. The check runs in
// double before the value is narrowed, so 1.00000001 is refused for a 0 to 1 field although it
// would round to 1 as a float.
bool ReadRange(const json& v, const std::string& path, float lo, float hi, std::optional<float>& out,
               std::string& error) {
    if (!v.is_number()) {
        error = fmt::format("{}: expected a number from {} to {}", path, lo, hi);
        return false;
    }
    const double d = v.get<double>();
    // NaN fails both comparisons and would slip through them, so finiteness has its own test.
    if (!std::isfinite(d) || d < lo || d > hi) {
        error = fmt::format("{}: {} is outside {} … {}", path, v.dump(), lo, hi);
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Numbers other than 0 and 1, such as 0.5, and strings such as "true" are refused, and `out` then
// stays as it was.
bool ReadFlag(const json& v, const std::string& path, std::optional<bool>& out, std::string& error) {
    if (v.is_boolean()) {
        out = v.get<bool>();
        return true;
    }
    // 0 and 1 read as released and held, as a designer would type them next to the pedals.
    if (v.is_number() && (v.get<double>() == 0.0 || v.get<double>() == 1.0)) {
        out = v.get<double>() == 1.0;
        return true;
    }
    error = fmt::format("{}: expected true or false", path);
    return false;
}

}  // namespace

// Built on the first call and shared from then on, so the reference stays valid. A name added here
// passes Parse, but it also needs a branch in CarScriptedControl; without one the key fires
// nothing and logs nothing when the car has its CarController.
const std::vector<std::string>& CarDriveScript::Commands() {
    static const std::vector<std::string> commands = {"NextGear",   "PrevGear",    "ResetCar",
                                                      "RestoreCar", "StartEngine", "StopEngine",
                                                      "SwitchLights", "SwitchLeftTurnSignal",
                                                      "SwitchRightTurnSignal", "SwitchAlarm",
                                                      "ConnectTrailer"};
    return commands;
}

std::optional<CarDriveScript> CarDriveScript::Parse(std::string_view text, std::string& error) {
    // The false turns exceptions off: malformed text comes back as a discarded value, which the
    // next test catches.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    if (!root.is_object()) {
        error = "expected an object with \"keys\"";
        return std::nullopt;
    }
    // Runs before the test for "keys", so a misspelt {"key": []} is reported as an unknown field
    // and not as a missing array.
    for (const auto& [name, value] : root.items()) {
        (void)value;
        if (name != "keys") {
            error = fmt::format("{}: unknown field (expected \"keys\")", name);
            return std::nullopt;
        }
    }
    // The contains test has to come first, because operator[] on a const json must not be given a
    // missing name. An empty array passes and gives a script with no keys and a duration of 0.
    if (!root.contains("keys") || !root["keys"].is_array()) {
        error = "keys: expected an array of keys";
        return std::nullopt;
    }
    CarDriveScript script;
    const json& keys = root["keys"];
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const json& k = keys[i];
        const std::string path = fmt::format("keys[{}]", i);
        if (!k.is_object()) {
            error = path + ": expected an object";
            return std::nullopt;
        }
        // CarDriveKey starts with t = 0, so a forgotten time would otherwise pass as a key at the
        // start of the run.
        if (!k.contains("t")) {
            error = path + ": a key needs a time \"t\"";
            return std::nullopt;
        }
        CarDriveKey key;
        for (const auto& [name, v] : k.items()) {
            const std::string p = path + "." + name;
            // ReadRange fills an optional while key.t is a plain float, so the time takes a detour
            // through this local.
            std::optional<float> t;
            bool ok = true;
            if (name == "t") {
                ok = ReadRange(v, p, 0.0f, 1e6f, t, error);
                if (ok)
                    key.t = *t;
            } else if (name == "Acceleration") {
                ok = ReadRange(v, p, 0.0f, 1.0f, key.Acceleration, error);
            } else if (name == "BrakeReverse") {
                ok = ReadRange(v, p, 0.0f, 1.0f, key.BrakeReverse, error);
            } else if (name == "Horizontal") {
                ok = ReadRange(v, p, -1.0f, 1.0f, key.Horizontal, error);
            } else if (name == "Pitch") {
                ok = ReadRange(v, p, -1.0f, 1.0f, key.Pitch, error);
            } else if (name == "HandBrake") {
                ok = ReadFlag(v, p, key.HandBrake, error);
            } else if (name == "Boost") {
                ok = ReadFlag(v, p, key.Boost, error);
            } else if (name == "command") {
                const auto& known = Commands();
                // The type test guards the lookup: get<std::string>() throws on a value that is
                // not a string.
                if (!v.is_string() ||
                    std::find(known.begin(), known.end(), v.get<std::string>()) == known.end()) {
                    error = fmt::format("{}: unknown command {} (known: {})", p, v.dump(),
                                        fmt::join(known, ", "));
                    return std::nullopt;
                }
                key.command = v.get<std::string>();
            } else {
                error = fmt::format(
                    "{}: unknown field (expected t, Acceleration, BrakeReverse, Horizontal, Pitch, "
                    "HandBrake, "
                    "Boost or command)",
                    p);
                return std::nullopt;
            }
            if (!ok)
                return std::nullopt;
        }
        // Equal times are accepted and keep their file order, so of two keys at 8 that name the
        // same value the later one wins. Playback relies on this order, as it steps through the
        // list once and stops at the first key that is not yet due.
        if (!script.keys_.empty() && key.t < script.keys_.back().t) {
            error = fmt::format("{}.t: {} comes before the previous key's {}", path, key.t,
                                script.keys_.back().t);
            return std::nullopt;
        }
        script.keys_.push_back(std::move(key));
    }
    return script;
}

std::optional<CarDriveScript> CarDriveScript::Load(const std::filesystem::path& file, std::string& error) {
    std::string text, why;
    if (engine::FileReader::Read(file, text, why) != engine::FileReader::Status::Ok) {
        error = fmt::format("{}: cannot be read: {}", file.string(), why);
        return std::nullopt;
    }
    // Parse knows only the path inside the JSON, so a failure gets the file name in front, as in
    // "a.json: keys[2]: expected an object". `error` can be both argument and target there because
    // format builds a new string before the assignment.
    auto script = Parse(text, error);
    if (!script)
        error = fmt::format("{}: {}", file.string(), error);
    return script;
}

}  // namespace curbside
