#pragma once
#include <string>
#include <utility>

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/input/InputAxisHandle.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "src/effects/CarLighting.h"
#include "src/foundation/PlayerSettings.h"
#include "src/player/InitializePlayer.h"
#include "src/vehicles/ICarControl.h"

namespace curbside {

// The local player's devices turned into the car's six control values and into one-shot commands
// (gears, lights, signals, trailer, reset, restore, camera view, leaving the car). While bound it is
// the car's control source. Polls either fixed keys plus two axes (the default) or named axes and
// buttons of content/input.json, which is how gamepads reach it. On-screen controls write through the
// Set… calls instead; polling pauses while the screen is touched or the left mouse button is held, so
// what they wrote is not overwritten.
class CarControllerInput : public InitializePlayer, public ICarControl {
public:
    using Key = engine::KeyCode;
    // Persisted player setting: 1 drives every car the player binds with the manual gearbox (Left and
    // Right Shift change gear), 0 with the automatic one; absent leaves each car as it was built.
    static constexpr const char* kManualGearboxKey = PlayerSettings::kManualGearboxKey;

    // --- designer fields ---
    float HorizontalChangeSpeed = 10.0f;        ///< units/s at which Horizontal follows the target
    bool RotateCameraWithMousePressed = false;  ///< desktop: rotate the camera only with the button held
    bool UseBindingsFromInputManager = false;   ///< named axes and buttons instead of fixed keys

    // Direct-key mode.
    std::string HorizontalAxis = "Horizontal";
    std::string VerticalAxis = "Vertical";
    Key PichUpKey = Key::Keypad8;
    Key PichDownKey = Key::Keypad2;
    Key NextGearKey = Key::LeftShift;
    Key PrevGearKey = Key::RightShift;
    Key SwitchLightsKey = Key::L;
    Key SwitchLeftTurnLightsKey = Key::Q;
    Key SwitchRightTurnLightsKey = Key::E;
    Key SwitchAlarmKey = Key::X;
    Key ConnectTrailerKey = Key::T;
    Key ResetCarKey = Key::R;
    Key RestoreCarKey = Key::F2;
    Key ChangeViewKey = Key::C;
    Key HandBrakeKey = Key::Space;
    Key BoostKey = Key::LeftAlt;
    Key EnterExitKey = Key::F;

    // Named-binding mode.
    std::string SteerAxis = "Steer";
    std::string AccelerationAxis = "Acceleration";
    std::string BrakeReverseAxis = "BrakeReverse";
    std::string PitchAxis = "Pitch";
    std::string NextGearButton = "NextGear";
    std::string PrevGearButton = "PrevGear";
    std::string SwitchLightsButton = "SwitchLights";
    std::string SwitchLeftTurnLightsButton = "SwitchLeftTurnLights";
    std::string SwitchRightTurnLightsButton = "SwitchRightTurnLights";
    std::string SwitchAlarmButton = "SwitchAlarm";
    std::string ConnectTrailerButton = "ConnectTrailer";
    std::string ResetCarButton = "ResetCar";
    std::string RestoreCarButton = "RestoreCar";
    std::string ChangeViewButton = "ChangeView";
    std::string HandBrakeButton = "HandBrake";
    std::string BoostButton = "Boost";
    std::string EnterExitButton = "EnterExit";
    std::string DpadX = "DpadX";
    std::string DpadY = "DpadY";

    // Desktop camera view input.
    std::string MouseX = "Mouse X";
    std::string MouseY = "Mouse Y";

    ENGINE_FIELDS_WITH_BASE(InitializePlayer, HorizontalChangeSpeed, RotateCameraWithMousePressed,
                            UseBindingsFromInputManager, HorizontalAxis, VerticalAxis, PichUpKey, PichDownKey,
                            NextGearKey, PrevGearKey, SwitchLightsKey, SwitchLeftTurnLightsKey,
                            SwitchRightTurnLightsKey, SwitchAlarmKey, ConnectTrailerKey, ResetCarKey,
                            RestoreCarKey, ChangeViewKey, HandBrakeKey, BoostKey, EnterExitKey, SteerAxis,
                            AccelerationAxis, BrakeReverseAxis, PitchAxis, NextGearButton, PrevGearButton,
                            SwitchLightsButton, SwitchLeftTurnLightsButton, SwitchRightTurnLightsButton,
                            SwitchAlarmButton, ConnectTrailerButton, ResetCarButton, RestoreCarButton,
                            ChangeViewButton, HandBrakeButton, BoostButton, EnterExitButton, DpadX, DpadY,
                            MouseX, MouseY)

    // --- control values (ICarControl) ---
    float Horizontal() const override { return horizontal_; }
    float Acceleration() const override { return acceleration_; }
    float BrakeReverse() const override { return brakeReverse_; }
    float Pitch() const override { return pitch_; }
    bool HandBrake() const override { return handBrake_; }
    bool Boost() const override { return boost_; }

    // Camera view input of this frame: mouse axes on desktop, the rotating finger's movement (pixels)
    // on a phone.
    engine::Vector2 ViewDelta() const { return viewDelta_; }
    // The player is turning the camera by hand.
    bool ManualCameraRotation() const { return manualCameraRotation_; }
    bool IsFirstPlayer() const { return isFirstPlayer_; }

    engine::Event<> OnChangeViewAction;
    engine::Event<> DestroyedAction;

    // --- writes from on-screen controls (each stores its value and nothing else) ---
    void SetAcceleration(float v) { acceleration_ = v; }
    void SetBrakeReverse(float v) { brakeReverse_ = v; }
    void SetPitch(float v) { pitch_ = v; }
    void SetHandBrake(bool v) { handBrake_ = v; }
    void SetBoost(bool v) { boost_ = v; }
    void SetViewDelta(engine::Vector2 v) { viewDelta_ = v; }
    // Steering set from outside is smoothed like polled steering.
    void SetSteer(float v) { targetHorizontal_ = v; }
    // The steering target Horizontal follows.
    float TargetHorizontal() const { return targetHorizontal_; }

    // A scripted drive (--drive) writes the values through the Set… calls and the commands; while
    // it does, the devices are not polled, exactly as while the screen is touched. The level keys
    // still work.
    void SetPollingSuspended(bool suspended) { pollingSuspended_ = suspended; }
    bool PollingSuspended() const { return pollingSuspended_; }

    // --- commands ---
    void NextGear();
    void PrevGear();
    void SwitchLights();
    void SwitchLeftTurnSignal();
    void SwitchRightTurnSignal();
    void SwitchAlarm();
    void ConnectTrailer();
    void ResetCar();
    void RestoreCar();
    void ChangeView();
    void TryExitFromCar();
    // The bound car's lights (null without a car or when it has none).
    CarLighting* BoundLighting() const { return carLighting_.get(); }

    // Whether a screen point lies on any interface element (false without an event system).
    static bool IsPointerOverUIObject(engine::Vector3 screenPosition);

    // Puts the player's gearbox setting on the bound car again (the setting was just changed); a car
    // whose setting was cleared gets its own gearbox back.
    void ApplyGearboxChoice();

    bool Initialize(VehicleController* vehicle) override;
    void Uninitialize() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SmoothSteering(float dt);
    void UpdateViewDesktop();
    void UpdateViewMobile();
    void HandleKeys();
    void HandleLevelKeys();
    void PollDirectKeys();
    void PollBindings();
    void UpdateDpad();
    // Turn signals go through the car's lighting component, when it has one.
    void TurnsEnable(TurnsStates state);

    float horizontal_ = 0.0f;
    float acceleration_ = 0.0f;
    float brakeReverse_ = 0.0f;
    float pitch_ = 0.0f;
    bool handBrake_ = false;
    bool boost_ = false;
    engine::Vector2 viewDelta_;
    bool manualCameraRotation_ = false;
    bool isFirstPlayer_ = false;
    bool pollingSuspended_ = false;

    float targetHorizontal_ = 0.0f;
    bool carWasAutomatic_ = true;  ///< the bound car's own gearbox, given back at unbinding
    bool gearboxChosen_ = false;   ///< the player's setting replaced it
    engine::Ref<CarLighting> carLighting_;  ///< the car's lighting component, when it has one
    int touchCount_ = 0;
    engine::Touch touch_;
    int rotateTouchId_ = 0;
    std::pair<int, int> prevDpadValue_{0, 0};
    // The named axes and buttons above, read each frame by their place in the input map.
    engine::InputAxisHandle mouseX_{MouseX}, mouseY_{MouseY}, horizontalAxis_{HorizontalAxis}, verticalAxis_{VerticalAxis}, steerAxis_{SteerAxis}, accelerationAxis_{AccelerationAxis}, brakeReverseAxis_{BrakeReverseAxis}, pitchAxis_{PitchAxis}, nextGearButton_{NextGearButton}, prevGearButton_{PrevGearButton}, switchLightsButton_{SwitchLightsButton}, switchLeftTurnLightsButton_{SwitchLeftTurnLightsButton}, switchRightTurnLightsButton_{SwitchRightTurnLightsButton}, switchAlarmButton_{SwitchAlarmButton}, connectTrailerButton_{ConnectTrailerButton}, resetCarButton_{ResetCarButton}, restoreCarButton_{RestoreCarButton}, changeViewButton_{ChangeViewButton}, handBrakeButton_{HandBrakeButton}, boostButton_{BoostButton}, enterExitButton_{EnterExitButton}, dpadX_{DpadX}, dpadY_{DpadY};
    bool dpadUpDown_ = false, dpadDownDown_ = false, dpadLeftDown_ = false, dpadRightDown_ = false;
};

}  // namespace curbside
