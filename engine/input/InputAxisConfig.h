#pragma once
#include <string>
#include <vector>

#include "engine/input/GamepadAxis.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class MouseAxis { None, X, Y, Wheel };

// One named axis or button of the input map. Every source listed drives it; the strongest wins.
// Keys (which include mouse and gamepad buttons) are digital and ramp into the axis; gamepad axes and
// the mouse are analog and pass straight through.
struct InputAxisConfig {
    std::string name;
    std::vector<KeyCode> positive;         ///< Held: the axis heads for +1; the button reads held.
    std::vector<KeyCode> negative;         ///< Held: the axis heads for -1.
    std::vector<GamepadAxis> gamepadAxes;  ///< Analog sources, read on every connected gamepad.
    MouseAxis mouse = MouseAxis::None;     ///< Mouse movement this frame (pixels) or wheel steps.
    float deadZone = 0.19f;                ///< Analog magnitude read as zero; the rest is rescaled to 0…1.
    float sensitivity = 3.0f;              ///< Keys: speed towards the pressed direction (units/s).
    float gravity = 3.0f;                  ///< Keys: speed back to 0 once released (units/s).
    bool snap = false;    ///< Keys: pressing the opposite direction jumps to 0 before ramping.
    float scale = 1.0f;   ///< Analog and mouse sources: multiplier of the raw reading.
    bool invert = false;  ///< Flips the sign of every source.
};

// Key-driven tilt that stands in for the accelerometer on machines without one.
struct TiltConfig {
    std::vector<KeyCode> left;     ///< Tilt the device's right edge up (x of gravity negative).
    std::vector<KeyCode> right;    ///< Tilt towards the right (x positive).
    std::vector<KeyCode> forward;  ///< Tilt the top edge down (y negative).
    std::vector<KeyCode> back;     ///< Tilt the top edge up (y positive).
    float maxAngle = 60.0f;        ///< Largest tilt (degrees).
    float speed = 180.0f;          ///< Tilt and return speed (degrees/s).
};

}  // namespace engine
