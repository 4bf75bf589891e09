#pragma once
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace curbside {

// Class-wide input questions the menu and the on-screen controls ask.
class InputHelper {
public:
    InputHelper() = delete;

    // Split screen is not offered on any device.
    static bool InputSupportSplitScreen() { return false; }
    // Escape went down this frame.
    static bool EscapeWasPresed();
    // Gamepads are not listed by name to the menus: empties the list and returns 0.
    static int GetGamepadNames(std::vector<std::string>& names);
    // The platform delivers accelerometer data without being asked; these do nothing.
    static void EnableAccelerometer() {}
    static void DisableAccelerometer() {}
    // The device's acceleration (units of gravity) when it has an accelerometer, else zero.
    static engine::Vector3 GetAccelerometerData();
    // Mobile: the current touch nearest to the point (the earlier touch on a tie; zero without
    // touches). Elsewhere: the mouse position.
    static engine::Vector2 GetNearestTouchPosition(engine::Vector2 point);
};

}  // namespace curbside
