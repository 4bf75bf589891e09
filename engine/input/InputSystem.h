#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Subsystem.h"
#include "engine/input/InputMap.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/platform/SdlEventListener.h"

namespace engine {

// Turns device events into one consistent input state per frame: keys held / pressed / released this
// frame, the named axes and buttons of the input map, mouse, touches, gamepads and the accelerometer.
//
// Devices report into a live state at any time (SDL events through OnSdlEvent, tests and scripted runs
// through the same Set…/Touch… calls); BeginFrame turns it into this frame's state, which stays fixed
// until the next BeginFrame. Game code reads it through the static Input class.
class InputSystem : public Subsystem, public SdlEventListener {
public:
    InputSystem();
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // The instance the static Input calls read (the last one made current; null when none).
    static InputSystem* current();
    void MakeCurrent();

    // Starts SDL's game controller and sensor support and listens to polled events. Only for runs with
    // a window; headless runs feed everything through the injection calls.
    void AttachToPlatform();
    void DetachFromPlatform();

    void SetInputMap(InputMap map);
    const InputMap& inputMap() const { return map_; }
    // Reads the map from a file; a missing or broken file is logged and the built-in map is used.
    // Returns whether the file was used.
    bool LoadInputMap(const std::string& path);

    // Mobile mode on a desktop: the left mouse button acts as one finger on the screen.
    void SetMouseEmulatesTouch(bool on);
    bool mouseEmulatesTouch() const { return mouseTouch_; }
    // On a machine without an accelerometer the tilt keys of the map stand in for it (on by default).
    void SetKeyTiltEnabled(bool on) { keyTilt_ = on; }

    // Builds this frame's state from what the devices reported since the last call.
    void BeginFrame(float unscaledDeltaTime);
    void OnBeginFrame() override;
    // After the platform (which polls events), before everything that reads input.
    int Order() const override { return -50; }

    void OnSdlEvent(const SDL_Event& event) override;

    // ---- device intake; takes effect at the next BeginFrame --------------------------------------
    void SetKeyState(KeyCode key, bool down);
    void PressKey(KeyCode key) { SetKeyState(key, true); }
    void ReleaseKey(KeyCode key) { SetKeyState(key, false); }
    // Down and up before the next frame: reads pressed (and held) for one frame, released the next.
    void TapKey(KeyCode key);
    void ReleaseAll();

    void SetMousePosition(Vector2 pixels);
    void AddMouseMovement(Vector2 pixels);
    void AddMouseWheel(Vector2 steps);
    void SetMouseButton(int button, bool down);

    // deviceFinger is any number naming the finger for the device (SDL's ids, or a test's own).
    void TouchDown(std::int64_t deviceFinger, Vector2 pixels);
    void TouchMove(std::int64_t deviceFinger, Vector2 pixels);
    void TouchUp(std::int64_t deviceFinger, Vector2 pixels, bool canceled = false);

    // Gamepads are known by an id (SDL's joystick instance id, or a test's own).
    void AddGamepad(int id, std::string name);
    void RemoveGamepad(int id);
    void SetGamepadAxis(int id, GamepadAxis axis, float value);
    void SetGamepadButton(int id, int button, bool down);

    // A reading of the device's accelerometer in units of gravity (at rest, face up: (0, 0, -1)).
    void SetAccelerometerReading(Vector3 g);

    // Called at the start of every BeginFrame with the frame number (0 for the first), so a test or a
    // scripted run can drive input frame by frame.
    using FrameInjector = std::function<void(InputSystem&, std::int64_t frame)>;
    void SetFrameInjector(FrameInjector injector) { injector_ = std::move(injector); }

    // ---- this frame's state ----------------------------------------------------------------------
    bool GetKey(KeyCode key) const { return held_[Index(key)]; }
    bool GetKeyDown(KeyCode key) const { return down_[Index(key)]; }
    bool GetKeyUp(KeyCode key) const { return up_[Index(key)]; }
    bool anyKey() const;
    bool anyKeyDown() const;
    // The lowest-numbered key (keyboard, mouse or gamepad button) that went down this frame, or None.
    // For "press the new key" prompts; not for per-frame game code.
    KeyCode FirstKeyDown() const;

    // Named axes and buttons. A name the map does not define logs one error and reads 0 / false.
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    bool HasAxis(std::string_view name) const { return index_.find(name) != index_.end(); }

    // The same reads by position, for code that looks a name up once (InputAxisHandle): the position
    // of a name in the current map, or -1 (logged once, like an unknown name read above). Positions
    // hold until the map is replaced; `mapVersion` then moves, and it is unique across instances.
    int AxisIndex(std::string_view name) const;
    std::uint64_t mapVersion() const { return mapVersion_; }
    float GetAxis(int index) const { return At(index).axis; }
    float GetAxisRaw(int index) const { return At(index).raw; }
    bool GetButton(int index) const { return At(index).held; }
    bool GetButtonDown(int index) const { return At(index).down; }
    bool GetButtonUp(int index) const { return At(index).up; }

    Vector2 mousePosition() const { return mousePos_; }
    Vector2 mouseDelta() const { return mouseDelta_; }
    Vector2 mouseScrollDelta() const { return wheel_; }
    bool GetMouseButton(int b) const { return b >= 0 && b < 5 && GetKey(MouseButtonKey(b)); }
    bool GetMouseButtonDown(int b) const { return b >= 0 && b < 5 && GetKeyDown(MouseButtonKey(b)); }
    bool GetMouseButtonUp(int b) const { return b >= 0 && b < 5 && GetKeyUp(MouseButtonKey(b)); }

    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_.at(static_cast<size_t>(i)); }
    const std::vector<Touch>& touches() const { return touches_; }

    // Accelerometer in units of gravity: the device sensor, or the key tilt on a desktop.
    Vector3 acceleration() const { return acceleration_; }
    bool hasAccelerometer() const { return sensorPresent_ || keyTilt_; }

    int gamepadCount() const { return static_cast<int>(pads_.size()); }
    std::vector<std::string> gamepadNames() const;
    float GetGamepadAxis(int padIndex, GamepadAxis axis) const;

    std::int64_t frame() const { return frame_; }

private:
    struct AxisState {
        float value = 0.0f;  // smoothed key contribution
        float axis = 0.0f;   // this frame's GetAxis
        float raw = 0.0f;    // this frame's GetAxisRaw
        bool held = false, down = false, up = false;
    };
    struct Finger {
        std::int64_t key = 0;
        int fingerId = 0;
        Vector2 position, lastFramePosition;
        bool reported = false;  // has been listed with phase Began
        bool lifted = false, canceled = false;
    };
    struct Pad {
        int id = 0;
        std::string name;
        std::array<float, kGamepadAxisCount> axes{};
        std::array<bool, kJoystickButtonCount> buttons{};
        void* controller = nullptr;  // SDL_GameController*, when opened through SDL
    };

    static size_t Index(KeyCode key) {
        int i = static_cast<int>(key);
        return i > 0 && i < kKeyCodeCount ? static_cast<size_t>(i) : 0;
    }
    const AxisState* FindAxis(std::string_view name) const;
    const AxisState& At(int index) const {
        static const AxisState kNeutral;
        return index >= 0 && static_cast<size_t>(index) < axisStates_.size() ? axisStates_[static_cast<size_t>(index)]
                                                                               : kNeutral;
    }
    Finger* FindLiveFinger(std::int64_t key);
    void UpdateKeys();
    void UpdateTouches(float dt);
    void UpdateTilt(float dt);
    void UpdateAxes(float dt);
    float AnalogValue(const InputAxisConfig& a) const;
    bool AnyHeld(const std::vector<KeyCode>& keys) const;
    void RefreshPadButton(int button);
    Vector2 WindowToScreen(int x, int y) const;

    InputMap map_;
    std::vector<AxisState> axisStates_;
    std::map<std::string, size_t, std::less<>> index_;
    std::uint64_t mapVersion_ = 0;
    mutable std::set<std::string, std::less<>> reportedUnknown_;

    std::array<bool, kKeyCodeCount> live_{}, downEvent_{}, upEvent_{};
    std::array<bool, kKeyCodeCount> held_{}, down_{}, up_{};

    Vector2 mousePos_, pendingMouseDelta_, mouseDelta_, pendingWheel_, wheel_;
    bool mouseTouch_ = false;

    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;

    std::vector<Pad> pads_;

    bool sensorPresent_ = false;
    bool keyTilt_ = true;
    Vector3 sensorReading_{0, 0, -1};
    float tiltRoll_ = 0.0f, tiltPitch_ = 0.0f;  // degrees
    Vector3 acceleration_{0, 0, -1};

    FrameInjector injector_;
    std::int64_t frame_ = -1;
    bool attached_ = false;
    std::vector<void*> sensors_;  // SDL_Sensor*
};

}  // namespace engine
