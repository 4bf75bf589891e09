#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputAxisConfig.h"

namespace engine {

// The named axes and buttons the game reads, and which controls drive them. content/input.json holds
// the shipped bindings; players rebind in the settings screen, which keeps their copy in the data
// folder (UserInputMap). A file that cannot be used is reported and a complete map is used instead, so
// a typo never leaves the car half-bound.
class InputMap {
public:
    std::vector<InputAxisConfig> axes;
    TiltConfig tilt;

    const InputAxisConfig* Find(std::string_view name) const;

    // The map the game ships with (the same bindings as content/input.json).
    static InputMap Defaults();

    // Reads a map from JSON text. On failure returns false with the reason (and the JSON path of the
    // offending value) in `error`, leaving `out` untouched.
    static bool Parse(std::string_view json, InputMap& out, std::string& error);
    // Reads a file. On failure returns false with the reason in `error`.
    static bool LoadFile(const std::string& path, InputMap& out, std::string& error);
    // Reads a file, or reports why it cannot (one error line naming the file) and returns the defaults.
    static InputMap LoadOrDefaults(const std::string& path);

    // The map as JSON text in the file format above; Parse reads it back to an equal map.
    std::string ToJson() const;
};

}  // namespace engine
