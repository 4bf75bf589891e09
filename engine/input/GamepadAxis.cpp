/*
 * Converts gamepad axes to fixed text names and back. GamepadAxisName gives one spelling per axis,
 * while ParseGamepadAxis reduces its input to bare lower-case letters and looks that up in a table
 * of aliases, so each name written by the first is read by the second.
 */
#include "engine/input/GamepadAxis.h"

#include <cctype>
#include <string>
#include <utility>

namespace engine {

std::string_view GamepadAxisName(GamepadAxis axis) {
    switch (axis) {
        case GamepadAxis::LeftStickX:
            return "LeftStickX";
        case GamepadAxis::LeftStickY:
            return "LeftStickY";
        case GamepadAxis::RightStickX:
            return "RightStickX";
        case GamepadAxis::RightStickY:
            return "RightStickY";
        case GamepadAxis::LeftTrigger:
            return "LeftTrigger";
        case GamepadAxis::RightTrigger:
            return "RightTrigger";
        case GamepadAxis::Count:
            break;
    }
    // Reached for Count and for values outside the enum; ParseGamepadAxis does not accept this
    // text.
    return "None";
}

std::optional<GamepadAxis> ParseGamepadAxis(std::string_view name) {
    std::string n;
    for (char c : name) {
        if (c == ' ' || c == '_' || c == '-')
            continue;
        // The cast matters: tolower is undefined for a negative char. "Left_Stick-X" ends up as
        // "leftstickx".
        n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    static constexpr std::pair<std::string_view, GamepadAxis> kTable[] = {
        {"leftstickx", GamepadAxis::LeftStickX},   {"leftx", GamepadAxis::LeftStickX},
        {"leftsticky", GamepadAxis::LeftStickY},   {"lefty", GamepadAxis::LeftStickY},
        {"rightstickx", GamepadAxis::RightStickX}, {"rightx", GamepadAxis::RightStickX},
        {"rightsticky", GamepadAxis::RightStickY}, {"righty", GamepadAxis::RightStickY},
        {"lefttrigger", GamepadAxis::LeftTrigger}, {"righttrigger", GamepadAxis::RightTrigger},
    };
    // Aliases must be stored lower case and without separators, or they could never match.
    for (const auto& [alias, axis] : kTable) {
        if (n == alias)
            return axis;
    }
    return std::nullopt;
}

}  // namespace engine
