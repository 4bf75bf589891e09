/*
 * Collects device input as it arrives and turns it into one consistent state per frame. OnSdlEvent
 * translates SDL events into intake calls such as SetKeyState, TouchDown and SetGamepadAxis, which
 * change live state and pending events. BeginFrame then publishes that state, with the keys first
 * because tilt and axes are computed from them. Key and axis queries read the published values, so
 * a press that arrives later shows up in the next frame, whereas gamepadNames and GetGamepadAxis
 * read the live pad list.
 */
#include "engine/input/InputSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/SdlKeyMap.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Application.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Screen.h"

namespace engine {
namespace {

// The system that Input and InputAxisHandle read. It is not owned: MakeCurrent sets it, and the
// destructor clears it if it still points at the dying object.
InputSystem* gCurrent = nullptr;

// The finger the mouse plays in mobile mode; real devices never use this id.
constexpr std::int64_t kMouseFinger = INT64_MIN;

// Above this, an analog source also reads as a held button (a trigger bound to "HandBrake").
constexpr float kAnalogButtonThreshold = 0.5f;

// Stretches the travel outside the dead zone over 0…1, so there is no jump at its edge. With a
// dead zone of 0.2, a reading of 0.2 gives 0, 0.6 gives (0.6 - 0.2) / 0.8 = 0.5 and 1 gives 1.
// deadZone must be below 1, which ReadAxis ensures for maps read from text.
float ApplyDeadZone(float v, float deadZone) {
    float m = std::fabs(v);
    if (m <= deadZone)
        return 0.0f;
    float scaled = std::min(1.0f, (m - deadZone) / (1.0f - deadZone));
    return v < 0.0f ? -scaled : scaled;
}

// Compares magnitudes but keeps the sign, so -0.8 beats 0.5. On a tie the first argument wins.
float Strongest(float a, float b) {
    return std::fabs(b) > std::fabs(a) ? b : a;
}

}  // namespace

// Begins with the built-in bindings, so axes can be queried before any file is loaded.
InputSystem::InputSystem() {
    SetInputMap(InputMap::Defaults());
}

InputSystem::~InputSystem() {
    // Takes this object off the event listeners before its members are destroyed.
    DetachFromPlatform();
    if (gCurrent == this)
        gCurrent = nullptr;
}

InputSystem* InputSystem::current() {
    return gCurrent;
}
void InputSystem::MakeCurrent() {
    gCurrent = this;
}

// Calling it again while attached does nothing. If a subsystem fails to start, the others go on
// working, since keyboard, mouse and touch events do not depend on it.
void InputSystem::AttachToPlatform() {
    if (attached_)
        return;
    attached_ = true;
    EventPump::AddListener(this);
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Error("Gamepads unavailable: {0}", SDL_GetError());
    }
    // Controllers already plugged in arrive as "device added" events on the first poll.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL)
                continue;
            // A sensor delivers updates only while it is open, so the handles are kept until
            // detaching.
            if (SDL_Sensor* s = SDL_SensorOpen(i))
                sensors_.push_back(s);
        }
    }
}

void InputSystem::DetachFromPlatform() {
    if (!attached_)
        return;
    attached_ = false;
    EventPump::RemoveListener(this);
    // SDL may already be shut down at exit; its handles are gone with it then.
    bool pads = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
    // Pads stay listed after detaching, but without a handle. Those added through AddGamepad alone
    // may have none to close.
    for (Pad& p : pads_) {
        if (p.controller && pads)
            SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
        p.controller = nullptr;
    }
    if (SDL_WasInit(SDL_INIT_SENSOR) != 0) {
        for (void* s : sensors_) SDL_SensorClose(static_cast<SDL_Sensor*>(s));
    }
    sensors_.clear();
    if (pads)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (SDL_WasInit(SDL_INIT_SENSOR) != 0)
        SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

// Replaces the map with everything derived from it. Axis states restart at zero, so a key held
// across a rebinding ramps up again and its button reports a new press. axisStates_ and index_
// both follow the positions in map_.axes, so the three must change together.
void InputSystem::SetInputMap(InputMap map) {
    map_ = std::move(map);
    axisStates_.assign(map_.axes.size(), AxisState{});
    index_.clear();
    for (size_t i = 0; i < map_.axes.size(); ++i) index_.emplace(map_.axes[i].name, i);
    // Lets a name that the new map also lacks be reported again.
    reportedUnknown_.clear();
    // From one counter for all instances, so a handle never mistakes a new system at an old address
    // for the one it looked its name up in.
    static std::atomic<std::uint64_t> versions{0};
    // The first version is 1, so the 0 a new InputAxisHandle starts with matches no map.
    mapVersion_ = ++versions;
}

// On failure the built-in bindings replace the earlier map too; the result tells whether the file
// was used.
bool InputSystem::LoadInputMap(const std::string& path) {
    InputMap m;
    std::string error;
    if (InputMap::LoadFile(path, m, error)) {
        SetInputMap(std::move(m));
        return true;
    }
    Log::Error("Input map \"{0}\" not used ({1}); using the built-in bindings", path, error);
    SetInputMap(InputMap::Defaults());
    return false;
}

void InputSystem::SetMouseEmulatesTouch(bool on) {
    // With emulation off, SetMouseButton no longer passes on the release, so a finger still down
    // would stay down. TouchUp does nothing if there is none.
    if (mouseTouch_ && !on)
        TouchUp(kMouseFinger, mousePos_, true);
    mouseTouch_ = on;
}

// ---- device intake --------------------------------------------------------------------------------

void InputSystem::SetKeyState(KeyCode key, bool down) {
    // Edges are recorded beside the state, so a press and a release between two frames both
    // survive until UpdateKeys. Repeating the same state adds no event. Slot 0 takes no input,
    // which is why the loops over keys start at 1.
    size_t i = Index(key);
    if (i == 0)
        return;
    if (down && !live_[i])
        downEvent_[i] = true;
    if (!down && live_[i])
        upEvent_[i] = true;
    live_[i] = down;
}

void InputSystem::TapKey(KeyCode key) {
    SetKeyState(key, true);
    SetKeyState(key, false);
}

void InputSystem::ReleaseAll() {
    // Going through SetKeyState gives held keys their normal release in the next frame. The pad
    // buttons must be cleared as well, or a later RefreshPadButton would find an old one set and
    // press the key again.
    for (int k = 1; k < kKeyCodeCount; ++k) SetKeyState(static_cast<KeyCode>(k), false);
    for (Pad& p : pads_) p.buttons.fill(false);
    for (Finger& f : fingers_) {
        if (!f.lifted)
            f.lifted = f.canceled = true;
    }
}

void InputSystem::SetMousePosition(Vector2 pixels) {
    mousePos_ = pixels;
    // The mouse finger follows only while the left button is down, so hovering makes no touch.
    if (mouseTouch_ && live_[Index(KeyCode::Mouse0)])
        TouchMove(kMouseFinger, pixels);
}

void InputSystem::AddMouseMovement(Vector2 pixels) {
    // Summed, since several motion events can arrive within one frame; BeginFrame publishes the
    // total and starts over.
    pendingMouseDelta_ += pixels;
}
void InputSystem::AddMouseWheel(Vector2 steps) {
    pendingWheel_ += steps;
}

void InputSystem::SetMouseButton(int button, bool down) {
    if (button < 0 || button >= 5)
        return;
    // Must be read before SetKeyState overwrites it. Only a real change starts or ends the
    // emulated touch.
    bool was = live_[Index(MouseButtonKey(button))];
    SetKeyState(MouseButtonKey(button), down);
    if (mouseTouch_ && button == 0 && was != down) {
        if (down)
            TouchDown(kMouseFinger, mousePos_);
        else
            TouchUp(kMouseFinger, mousePos_);
    }
}

// Lifted fingers are skipped. They stay listed until UpdateTouches has reported their end, and the
// device may use the same key for a new touch meanwhile.
InputSystem::Finger* InputSystem::FindLiveFinger(std::int64_t key) {
    for (Finger& f : fingers_) {
        if (f.key == key && !f.lifted)
            return &f;
    }
    return nullptr;
}

void InputSystem::TouchDown(std::int64_t deviceFinger, Vector2 pixels) {
    // A second down for a finger that is still on the screen counts as a move.
    if (Finger* f = FindLiveFinger(deviceFinger)) {
        f->position = pixels;
        return;
    }
    // The smallest id no listed finger uses, as phones number their touches.
    int id = 0;
    // Lifted fingers that are still listed keep their id. With 0 and 2 taken, the new finger gets
    // 1.
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.fingerId == id; }))
        ++id;
    Finger f;
    f.key = deviceFinger;
    f.fingerId = id;
    f.position = f.lastFramePosition = pixels;
    fingers_.push_back(f);
}

void InputSystem::TouchMove(std::int64_t deviceFinger, Vector2 pixels) {
    if (Finger* f = FindLiveFinger(deviceFinger))
        f->position = pixels;
}

void InputSystem::TouchUp(std::int64_t deviceFinger, Vector2 pixels, bool canceled) {
    // The finger is only marked here; erasing it would lose the Ended or Canceled phase that
    // UpdateTouches has yet to report.
    if (Finger* f = FindLiveFinger(deviceFinger)) {
        f->position = pixels;
        f->lifted = true;
        f->canceled = canceled;
    }
}

void InputSystem::AddGamepad(int id, std::string name) {
    for (const Pad& p : pads_) {
        if (p.id == id)
            return;
    }
    Pad p;
    p.id = id;
    p.name = std::move(name);
    pads_.push_back(std::move(p));
    // The argument has been moved from, so the name is read back from the list.
    Log::Info("Gamepad connected: {0}", pads_.back().name);
}

void InputSystem::RemoveGamepad(int id) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
    if (it == pads_.end())
        return;
    Log::Info("Gamepad disconnected: {0}", it->name);
    if (it->controller)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->controller));
    // Copied before the erase, because RefreshPadButton must see just the remaining pads. A button
    // also held on another pad stays down.
    std::array<bool, kJoystickButtonCount> held = it->buttons;
    pads_.erase(it);
    // Whatever the unplugged pad held is released, so nothing stays stuck on.
    for (int b = 0; b < kJoystickButtonCount; ++b) {
        if (held[static_cast<size_t>(b)])
            RefreshPadButton(b);
    }
}

void InputSystem::SetGamepadAxis(int id, GamepadAxis axis, float value) {
    int a = static_cast<int>(axis);
    // NaN is dropped here because it would otherwise spread into the axis values.
    if (a < 0 || a >= kGamepadAxisCount || !std::isfinite(value))
        return;
    for (Pad& p : pads_) {
        if (p.id == id)
            p.axes[static_cast<size_t>(a)] = Mathf::Clamp(value, -1.0f, 1.0f);
    }
}

void InputSystem::SetGamepadButton(int id, int button, bool down) {
    if (button < 0 || button >= kJoystickButtonCount)
        return;
    for (Pad& p : pads_) {
        if (p.id == id)
            p.buttons[static_cast<size_t>(button)] = down;
    }
    RefreshPadButton(button);
}

// All pads share one key per button, held while at least one pad holds it. If two pads hold button
// 0 and one lets go, the key stays down and no event is recorded.
void InputSystem::RefreshPadButton(int button) {
    bool any = std::any_of(pads_.begin(), pads_.end(),
                           [&](const Pad& p) { return p.buttons[static_cast<size_t>(button)]; });
    SetKeyState(JoystickButton(button), any);
}

void InputSystem::SetAccelerometerReading(Vector3 g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z))
        return;
    // From the first finite reading on, UpdateTilt uses the sensor in place of the tilt keys.
    sensorPresent_ = true;
    sensorReading_ = g;
}

// ---- SDL ------------------------------------------------------------------------------------------

Vector2 InputSystem::WindowToScreen(int x, int y) const {
    // Events are in window coordinates (y down); drawing and hit tests use drawable pixels (y up).
    float sx = 1.0f, sy = 1.0f;
    // The drawable can be larger than the window: 1600 pixels across a window 800 wide give sx =
    // 2. Without a window, or with an empty one, the scale stays 1.
    if (SDL_Window* w = Application::window()) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        if (ww > 0 && wh > 0) {
            sx = static_cast<float>(Screen::width()) / static_cast<float>(ww);
            sy = static_cast<float>(Screen::height()) / static_cast<float>(wh);
        }
    }
    // At scale 1 and height 600, the top row y = 0 becomes 599 and the bottom row 599 becomes 0.
    return {static_cast<float>(x) * sx,
            static_cast<float>(Screen::height()) - 1.0f - static_cast<float>(y) * sy};
}

void InputSystem::OnSdlEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is not a new press. After ReleaseAll it would otherwise press a key
            // again that is still physically held.
            if (e.key.repeat == 0)
                SetKeyState(KeyCodeFromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            // SDL also turns touches into mouse events; touches arrive on their own, so skip the copies.
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                break;
            SetMousePosition(WindowToScreen(e.motion.x, e.motion.y));
            AddMouseMovement({static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID)
                break;
            // The position goes first, so an emulated touch begins where the button was pressed
            // and not at the previous position.
            SetMousePosition(WindowToScreen(e.button.x, e.button.y));
            SetMouseButton(MouseButtonFromSdl(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID)
                break;
            // SDL flags reversed scrolling as FLIPPED; multiplying by -1 restores the usual sign.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            AddMouseWheel({static_cast<float>(e.wheel.x) * flip, static_cast<float>(e.wheel.y) * flip});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger ids may repeat between touch devices, so the device id is mixed into the
            // upper half.
            std::int64_t key = (static_cast<std::int64_t>(e.tfinger.touchId) << 32) ^
                               static_cast<std::int64_t>(e.tfinger.fingerId);
            // Keeps a real finger from taking the key reserved for the mouse.
            if (key == kMouseFinger)
                key = 0;
            // SDL gives touch positions as fractions of the window with y down. At a height of
            // 1000, y = 0.25 becomes 750.
            Vector2 p{e.tfinger.x * static_cast<float>(Screen::width()),
                      (1.0f - e.tfinger.y) * static_cast<float>(Screen::height())};
            if (e.type == SDL_FINGERDOWN)
                TouchDown(key, p);
            else if (e.type == SDL_FINGERMOTION)
                TouchMove(key, p);
            else
                TouchUp(key, p);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // In this event "which" is a device index, while the removal, axis and button events
            // carry an instance id. The pad is therefore stored under its instance id.
            SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which);
            if (!gc) {
                Log::Error("Gamepad {0} could not be opened: {1}", e.cdevice.which, SDL_GetError());
                break;
            }
            int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
            bool known = std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
            if (known) {
                SDL_GameControllerClose(gc);  // balances the extra open
                break;
            }
            const char* name = SDL_GameControllerName(gc);
            AddGamepad(id, name ? name : "Gamepad");
            // back() is the pad just added, because the test above ruled out a known id, for which
            // AddGamepad appends nothing. The list now holds the handle, and RemoveGamepad or
            // DetachFromPlatform closes it.
            pads_.back().controller = gc;
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            RemoveGamepad(e.cdevice.which);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            int a = GamepadAxisFromSdl(static_cast<SDL_GameControllerAxis>(e.caxis.axis));
            if (a < 0)
                break;
            // SDL's range is -32768…32767, so one end gives about -1.00003, which SetGamepadAxis
            // clamps.
            float v = static_cast<float>(e.caxis.value) / 32767.0f;
            // SDL's sticks read positive downwards; ours read positive when pushed up.
            if (a == static_cast<int>(GamepadAxis::LeftStickY) ||
                a == static_cast<int>(GamepadAxis::RightStickY))
                v = -v;
            SetGamepadAxis(e.caxis.which, static_cast<GamepadAxis>(a), v);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            int b = JoystickButtonFromSdl(static_cast<SDL_GameControllerButton>(e.cbutton.button));
            if (b >= 0)
                SetGamepadButton(e.cbutton.which, b, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_SENSORUPDATE: {
            SDL_Sensor* s = SDL_SensorFromInstanceID(e.sensor.which);
            if (s && SDL_SensorGetType(s) == SDL_SENSOR_ACCEL) {
                // SDL reports the reaction to gravity in m/s^2 (+z when lying face up); the game reads
                // gravity itself in units of g (face up: z = -1).
                SetAccelerometerReading(Vector3{-e.sensor.data[0], -e.sensor.data[1], -e.sensor.data[2]} /
                                        SDL_STANDARD_GRAVITY);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            // Releases that happen while another window has focus never reach us; let go of
            // everything rather than keep the throttle pressed.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                ReleaseAll();
            break;
        default:
            break;
    }
}

// ---- frame ----------------------------------------------------------------------------------------

void InputSystem::OnBeginFrame() {
    BeginFrame(Time::unscaledDeltaTime());
}

// The injector runs first, so the input it feeds counts in this same frame. Mouse totals must be
// published before UpdateAxes, which reads them for mouse-driven axes.
void InputSystem::BeginFrame(float dt) {
    ++frame_;
    if (injector_)
        injector_(*this, frame_);
    // A NaN step would stay in the ramped axis and tilt values for later frames; with 0 they just
    // stand still.
    if (!std::isfinite(dt) || dt < 0.0f)
        dt = 0.0f;
    UpdateKeys();
    mouseDelta_ = pendingMouseDelta_;
    wheel_ = pendingWheel_;
    pendingMouseDelta_ = pendingWheel_ = Vector2{};
    UpdateTouches(dt);
    UpdateTilt(dt);
    UpdateAxes(dt);
}

void InputSystem::UpdateKeys() {
    for (size_t i = 1; i < static_cast<size_t>(kKeyCodeCount); ++i) {
        // A tap leaves live_ false with both events set. This frame then reads held and down, and
        // upEvent_ stays set, so the next frame reads up and not held.
        bool tapped = downEvent_[i] && upEvent_[i] && !live_[i];
        held_[i] = live_[i] || downEvent_[i];
        down_[i] = downEvent_[i];
        // A key pressed and released between two frames reads pressed now and released next frame,
        // so every press is seen exactly once and never together with its release.
        up_[i] = upEvent_[i] && !tapped;
        downEvent_[i] = false;
        upEvent_[i] = tapped;
    }
}

void InputSystem::UpdateTouches(float dt) {
    // Rebuilt every frame, so a reference to an element must not be kept. A finger passes through
    // Began, then Moved or Stationary, then Ended or Canceled, and is erased with that last
    // report, which frees its id.
    touches_.clear();
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        Finger& f = *it;
        Touch t;
        t.fingerId = f.fingerId;
        t.position = f.position;
        if (!f.reported) {
            // A finger that lifted before it was ever seen still shows its Began frame first.
            f.reported = true;
            // The next delta counts from the position shown with Began, so movement before the
            // first report is not seen as a delta.
            f.lastFramePosition = f.position;
            t.phase = TouchPhase::Began;
            touches_.push_back(t);
            ++it;
            continue;
        }
        t.deltaPosition = f.position - f.lastFramePosition;
        t.deltaTime = dt;
        f.lastFramePosition = f.position;
        // Tested after the delta is computed, so the last stretch of movement is delivered with
        // the end phase.
        if (f.lifted) {
            t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
            touches_.push_back(t);
            it = fingers_.erase(it);
            continue;
        }
        t.phase = t.deltaPosition.sqrMagnitude() > 0.0f ? TouchPhase::Moved : TouchPhase::Stationary;
        touches_.push_back(t);
        ++it;
    }
}

void InputSystem::UpdateTilt(float dt) {
    // A sensor takes precedence over the tilt keys. With neither in use the result is zero, not
    // the (0, 0, -1) of a device at rest.
    if (sensorPresent_) {
        acceleration_ = sensorReading_;
        return;
    }
    if (!keyTilt_) {
        acceleration_ = Vector3{};
        return;
    }
    const TiltConfig& t = map_.tilt;
    // Opposite keys cancel out. With the defaults of 60 degrees and 180 degrees per second, a full
    // tilt takes a third of a second, and so does the return.
    float roll = (AnyHeld(t.right) ? t.maxAngle : 0.0f) - (AnyHeld(t.left) ? t.maxAngle : 0.0f);
    float pitch = (AnyHeld(t.forward) ? t.maxAngle : 0.0f) - (AnyHeld(t.back) ? t.maxAngle : 0.0f);
    tiltRoll_ = Mathf::MoveTowards(tiltRoll_, roll, t.speed * dt);
    tiltPitch_ = Mathf::MoveTowards(tiltPitch_, pitch, t.speed * dt);
    float r = tiltRoll_ * Mathf::Deg2Rad, p = tiltPitch_ * Mathf::Deg2Rad;
    // No tilt gives (0, 0, -1), as for a device lying face up. A roll of 60 degrees to the right
    // gives x = 0.87 and z = -0.5.
    acceleration_ = Vector3{std::sin(r), -std::sin(p), -std::cos(r) * std::cos(p)};
}

bool InputSystem::AnyHeld(const std::vector<KeyCode>& keys) const {
    return std::any_of(keys.begin(), keys.end(), [&](KeyCode k) { return held_[Index(k)]; });
}

// Takes the strongest reading among the bound axes of all pads, then compares the mouse with it.
// The result is not limited to 1: at scale 0.1, 30 pixels of mouse movement give 3.
float InputSystem::AnalogValue(const InputAxisConfig& a) const {
    float best = 0.0f;
    for (GamepadAxis ax : a.gamepadAxes) {
        for (const Pad& p : pads_)
            best = Strongest(best, ApplyDeadZone(p.axes[static_cast<size_t>(ax)], a.deadZone));
    }
    best *= a.scale;
    switch (a.mouse) {
        case MouseAxis::X:
            best = Strongest(best, mouseDelta_.x * a.scale);
            break;
        case MouseAxis::Y:
            best = Strongest(best, mouseDelta_.y * a.scale);
            break;
        case MouseAxis::Wheel:
            best = Strongest(best, wheel_.y * a.scale);
            break;
        case MouseAxis::None:
            break;
    }
    return best;
}

void InputSystem::UpdateAxes(float dt) {
    for (size_t i = 0; i < map_.axes.size(); ++i) {
        const InputAxisConfig& a = map_.axes[i];
        AxisState& s = axisStates_[i];
        bool pos = AnyHeld(a.positive), neg = AnyHeld(a.negative);
        // Holding both directions gives 0, so the axis returns to rest at the gravity rate.
        float target = (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
        // Digital keys ramp: towards the pressed direction at `sensitivity`, back to rest at `gravity`.
        if (target != 0.0f) {
            // With the axis at 0.6 and the opposite key pressed, snap starts from 0 instead of
            // first working off the 0.6.
            if (a.snap && s.value * target < 0.0f)
                s.value = 0.0f;
            // Sensitivity 3 at 60 frames per second adds 0.05 a frame, so the full value takes 20
            // frames. The 1000 of DpadX gets there in one.
            s.value = Mathf::MoveTowards(s.value, target, a.sensitivity * dt);
        } else {
            s.value = Mathf::MoveTowards(s.value, 0.0f, a.gravity * dt);
        }
        float analog = AnalogValue(a);
        float sign = a.invert ? -1.0f : 1.0f;
        // The sign is applied to the outputs alone. s.value keeps the uninverted ramp, because the
        // next frame compares it with an uninverted target.
        s.axis = Strongest(s.value, analog) * sign;
        s.raw = Strongest(target, analog) * sign;
        // Uses pos and not target, so the button stays held while the opposite key is down too. A
        // trigger at 0.6 with a dead zone of 0.05 gives 0.58 and reads held.
        bool held = pos || analog * sign > kAnalogButtonThreshold;
        // Both edges compare with last frame's s.held, so it has to be overwritten last.
        s.down = held && !s.held;
        s.up = !held && s.held;
        s.held = held;
    }
}

// ---- queries --------------------------------------------------------------------------------------

bool InputSystem::anyKey() const {
    // Mouse and gamepad buttons share this array with the keyboard, so they count as keys here.
    return std::any_of(held_.begin() + 1, held_.end(), [](bool b) { return b; });
}
bool InputSystem::anyKeyDown() const {
    return std::any_of(down_.begin() + 1, down_.end(), [](bool b) { return b; });
}

// If several keys went down in the same frame, the lowest key code wins.
KeyCode InputSystem::FirstKeyDown() const {
    for (int k = 1; k < kKeyCodeCount; ++k)
        if (down_[static_cast<size_t>(k)])
            return static_cast<KeyCode>(k);
    return KeyCode::None;
}

// The result points into axisStates_ and is valid only until the map is replaced. An unknown name
// is logged once per map, since callers tend to ask every frame.
const InputSystem::AxisState* InputSystem::FindAxis(std::string_view name) const {
    auto it = index_.find(name);
    if (it != index_.end())
        return &axisStates_[it->second];
    if (reportedUnknown_.emplace(name).second) {
        Log::Error("Input axis \"{0}\" is not defined in the input map", name);
    }
    return nullptr;
}

int InputSystem::AxisIndex(std::string_view name) const {
    const AxisState* s = FindAxis(name);
    // The distance from the start of the array is the index, which holds until SetInputMap runs
    // and changes the version.
    return s ? static_cast<int>(s - axisStates_.data()) : -1;
}

float InputSystem::GetAxis(std::string_view name) const {
    const AxisState* s = FindAxis(name);
    return s ? s->axis : 0.0f;
}
float InputSystem::GetAxisRaw(std::string_view name) const {
    const AxisState* s = FindAxis(name);
    return s ? s->raw : 0.0f;
}
bool InputSystem::GetButton(std::string_view name) const {
    const AxisState* s = FindAxis(name);
    return s && s->held;
}
bool InputSystem::GetButtonDown(std::string_view name) const {
    const AxisState* s = FindAxis(name);
    return s && s->down;
}
bool InputSystem::GetButtonUp(std::string_view name) const {
    const AxisState* s = FindAxis(name);
    return s && s->up;
}

std::vector<std::string> InputSystem::gamepadNames() const {
    std::vector<std::string> names;
    for (const Pad& p : pads_) names.push_back(p.name);
    return names;
}

// padIndex is a position in the pad list, not the id given to AddGamepad, so it can shift when
// another pad is removed. The value is the last clamped reading, without dead zone or scale.
float InputSystem::GetGamepadAxis(int padIndex, GamepadAxis axis) const {
    if (padIndex < 0 || padIndex >= gamepadCount())
        return 0.0f;
    int a = static_cast<int>(axis);
    if (a < 0 || a >= kGamepadAxisCount)
        return 0.0f;
    return pads_[static_cast<size_t>(padIndex)].axes[static_cast<size_t>(a)];
}

}  // namespace engine
