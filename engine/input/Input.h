/*
 * Gives game code a static front to the current InputSystem. Each call fetches that system through
 * S() and forwards to it, or returns a neutral value when there is none. Nothing is cached here,
 * so a call made after another system became current already reads from the new one.
 */
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputSystem.h"

namespace engine {

// What game code reads: this frame's input state of the current InputSystem. Without one (a bare unit
// test) everything reads neutral: no keys, zero axes, no touches.
class Input {
public:
    static bool GetKey(KeyCode key) { return S() && S()->GetKey(key); }
    static bool GetKeyDown(KeyCode key) { return S() && S()->GetKeyDown(key); }
    static bool GetKeyUp(KeyCode key) { return S() && S()->GetKeyUp(key); }
    static bool anyKey() { return S() && S()->anyKey(); }
    static bool anyKeyDown() { return S() && S()->anyKeyDown(); }

    static float GetAxis(std::string_view name) { return S() ? S()->GetAxis(name) : 0.0f; }
    static float GetAxisRaw(std::string_view name) { return S() ? S()->GetAxisRaw(name) : 0.0f; }
    static bool GetButton(std::string_view name) { return S() && S()->GetButton(name); }
    static bool GetButtonDown(std::string_view name) { return S() && S()->GetButtonDown(name); }
    static bool GetButtonUp(std::string_view name) { return S() && S()->GetButtonUp(name); }

    // Mouse position in screen pixels (origin bottom-left, y up); z is always 0.
    static Vector3 mousePosition() {
        // A default Vector2 stands in when no system is current.
        Vector2 p = S() ? S()->mousePosition() : Vector2{};
        return {p.x, p.y, 0.0f};
    }
    static Vector2 mouseDelta() { return S() ? S()->mouseDelta() : Vector2{}; }
    static Vector2 mouseScrollDelta() { return S() ? S()->mouseScrollDelta() : Vector2{}; }
    static bool GetMouseButton(int button) { return S() && S()->GetMouseButton(button); }
    static bool GetMouseButtonDown(int button) { return S() && S()->GetMouseButtonDown(button); }
    static bool GetMouseButtonUp(int button) { return S() && S()->GetMouseButtonUp(button); }

    static int touchCount() { return S() ? S()->touchCount() : 0; }
    static Touch GetTouch(int index) {
        // The index is checked here, so one outside 0…touchCount() - 1 gives a default Touch
        // instead of reaching the system.
        return S() && index >= 0 && index < S()->touchCount() ? S()->GetTouch(index) : Touch{};
    }
    static const std::vector<Touch>& touches() {
        // The result is a reference, so the empty list must outlive the call; a local one would
        // leave the caller with a dangling reference.
        static const std::vector<Touch> none;
        return S() ? S()->touches() : none;
    }
    // Constant, and so true even without a current system, unlike hasAccelerometer.
    static bool touchSupported() { return true; }

    static Vector3 acceleration() { return S() ? S()->acceleration() : Vector3{}; }
    static bool hasAccelerometer() { return S() && S()->hasAccelerometer(); }

    static std::vector<std::string> GetJoystickNames() {
        return S() ? S()->gamepadNames() : std::vector<std::string>{};
    }

private:
    // Null when no system is current, so every forwarder has to test it before use.
    static InputSystem* S() { return InputSystem::current(); }
};

}  // namespace engine
