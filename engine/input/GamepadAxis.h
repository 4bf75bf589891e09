#pragma once
#include <optional>
#include <string_view>

namespace engine {

// Analog controls of a gamepad. Sticks read -1…1 with y positive when pushed up (away from the
// player), triggers 0…1.
enum class GamepadAxis : int {
    LeftStickX,
    LeftStickY,
    RightStickX,
    RightStickY,
    LeftTrigger,
    RightTrigger,
    Count
};

constexpr int kGamepadAxisCount = static_cast<int>(GamepadAxis::Count);

std::string_view GamepadAxisName(GamepadAxis axis);
// Accepts "LeftStickX" as well as "left stick x" and the short "leftx"; case is ignored.
std::optional<GamepadAxis> ParseGamepadAxis(std::string_view name);

}  // namespace engine
