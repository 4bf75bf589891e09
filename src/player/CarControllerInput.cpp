/*
 * Turns keyboard, mouse, touch and named bindings into the control values a bound car reads, and
 * into one-shot commands sent to the car, its lights, the game or listeners. Binding installs this
 * object as the car's control source and applies the player's gearbox choice; unbinding undoes
 * both. Each frame first eases the steering towards its target, then updates the camera view
 * input, then polls the keys. On-screen controls and scripts share the same fields, so polling
 * stands back while they are writing.
 */
#include "src/player/CarControllerInput.h"

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/ui/EventSystem.h"
#include "src/ai/PositioningAIControl.h"
#include "src/foundation/B.h"
#include "src/game/GameController.h"
#include "src/player/PlayerController.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/VehicleController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(CarControllerInput)

namespace {

using engine::Input;

// A car driven by an AI driver that follows a path (race, drift) keeps that driver when the player
// binds to it. Binding is rare, so the type test is affordable here.
bool IsPositioningAIDriver(const ICarControl* source) {
    // The cast gives null for a null source too, so a car without any control component counts as
    // not AI-driven and the player takes it over.
    return dynamic_cast<const PositioningAIControl*>(source) != nullptr;
}

}  // namespace

bool CarControllerInput::Initialize(VehicleController* vehicle) {
    InitializePlayer::Initialize(vehicle);
    isFirstPlayer_ = true;
    if (CarController* car = Car()) {
        // The cars carry their lights in a child; a car may have none.
        carLighting_ = car->GetComponentInChildren<CarLighting>();
        // Cleared before the choice is applied, so that ApplyGearboxChoice records this car's own
        // gearbox instead of keeping the value saved from an earlier one.
        gearboxChosen_ = false;
        ApplyGearboxChoice();
        // The test looks at the control component attached to the car, not at what CarControl
        // currently holds.
        ICarControl* current = car->GetComponent<ICarControl>();
        if (!IsPositioningAIDriver(current))
            car->CarControl = static_cast<ICarControl*>(this);
    }
    return IsInitialized();
}

void CarControllerInput::ApplyGearboxChoice() {
    CarController* car = Car();
    if (!car)
        return;
    // The player's gearbox choice, when there is one, for as long as the player drives this car.
    const PlayerSettings::Gearbox choice = PlayerSettings::GearboxChoice();
    // With no choice set, the car's own gearbox comes back, but only if a choice had replaced it;
    // otherwise carWasAutomatic_ holds nothing that belongs to this car.
    if (choice == PlayerSettings::Gearbox::AsBuilt) {
        if (gearboxChosen_)
            car->Gearbox.AutomaticGearBox = carWasAutomatic_;
        gearboxChosen_ = false;
        return;
    }
    // Saved only on the first override. A car built automatic and set to Manual stores true; if a
    // second call saved again, it would store the player's false and the car would end up manual
    // after unbinding.
    if (!gearboxChosen_)
        carWasAutomatic_ = car->Gearbox.AutomaticGearBox;
    gearboxChosen_ = true;
    car->Gearbox.AutomaticGearBox = choice == PlayerSettings::Gearbox::Automatic;
}

void CarControllerInput::Uninitialize() {
    if (CarController* car = Car()) {
        // Clears the control source only if it is still this object, so an AI driver kept at
        // binding, or a source installed since, stays in place.
        if (car->CarControl.get() == static_cast<ICarControl*>(this))
            car->CarControl = nullptr;
        if (gearboxChosen_)
            car->Gearbox.AutomaticGearBox = carWasAutomatic_;
    }
    gearboxChosen_ = false;
    carLighting_ = nullptr;
    InitializePlayer::Uninitialize();
}

void CarControllerInput::OnDestroy() {
    DestroyedAction.SafeInvoke();
}

void CarControllerInput::Update() {
    // Runs before polling, so steering polled in this frame starts to move the wheel value in the
    // next one.
    SmoothSteering(engine::Time::deltaTime());
    if (B::IsMobilePlatform())
        UpdateViewMobile();
    else
        UpdateViewDesktop();
    HandleKeys();
}

void CarControllerInput::SmoothSteering(float dt) {
    const float step = dt * HorizontalChangeSpeed;
    const float diff = targetHorizontal_ - horizontal_;
    // Moves by at most one step and lands exactly on the target once within reach, which prevents
    // swinging around it. At speed 10 and a 0.02 s frame the step is 0.2, so going from 0 to full
    // lock takes about five frames.
    if (std::fabs(diff) > step)
        horizontal_ += diff >= 0.0f ? step : -step;
    else
        horizontal_ = targetHorizontal_;
}

void CarControllerInput::UpdateViewDesktop() {
    // Without the button option, movement itself counts as turning: the threshold is on the
    // squared length, so a delta of (0.3, 0) gives 0.09 and counts, while (0.2, 0) gives 0.04 and
    // does not.
    if (RotateCameraWithMousePressed)
        manualCameraRotation_ = Input::GetMouseButton(0);
    else
        manualCameraRotation_ = viewDelta_.sqrMagnitude() > 0.05f;  // last frame's movement
    viewDelta_ = {mouseX_.Axis(), mouseY_.Axis()};
}

void CarControllerInput::UpdateViewMobile() {
    const std::vector<engine::Touch>& touches = Input::touches();
    const int count = static_cast<int>(touches.size());
    // Fingers are reassigned only when their number changes; in between, the chosen id is simply
    // followed.
    if (count != touchCount_) {
        if (count > touchCount_ && !manualCameraRotation_) {
            // A new finger rotates the camera when it lands on free screen space.
            rotateTouchId_ = -1;
            for (const engine::Touch& t : touches) {
                if (t.phase == engine::TouchPhase::Began) {
                    touch_ = t;
                    rotateTouchId_ = t.fingerId;
                    break;
                }
            }
            if (rotateTouchId_ >= 0 && !IsPointerOverUIObject({touch_.position.x, touch_.position.y, 0.0f}))
                manualCameraRotation_ = true;
        } else if (count < touchCount_ && manualCameraRotation_) {
            // A finger lifted: hand the rotation to the first remaining finger on free space.
            manualCameraRotation_ = false;
            rotateTouchId_ = -1;
            // This search runs whichever finger lifted, so the rotation can pass to another finger
            // even if the rotating one is still down.
            for (const engine::Touch& t : touches) {
                if (!IsPointerOverUIObject({t.position.x, t.position.y, 0.0f})) {
                    touch_ = t;
                    rotateTouchId_ = t.fingerId;
                    manualCameraRotation_ = true;
                    break;
                }
            }
        }
        touchCount_ = count;
    }
    if (rotateTouchId_ < 0)
        return;
    // Follow the rotating finger by its id: list positions shift when an earlier finger lifts, and
    // the pedal finger must not turn the camera.
    for (const engine::Touch& t : touches) {
        if (t.fingerId == rotateTouchId_) {
            viewDelta_ = t.deltaPosition;
            return;
        }
    }
    rotateTouchId_ = -1;  // that finger is gone; the view keeps its last movement
}

void CarControllerInput::HandleKeys() {
    // Comes before the checks below, so the level keys also work during touches, scripted drives
    // and a stopped clock.
    HandleLevelKeys();
    // Returning early leaves the control values as they last were; nothing resets them to zero.
    if (Input::touchCount() > 0 || Input::GetMouseButton(0) || pollingSuspended_)
        return;  // on-screen controls (or a script) own the values meanwhile
    // A paused game holds the car: keys pressed in the pause panel or the settings screen (a key being
    // rebound) must not reset it, change gear or take it out of the pause.
    if (engine::Time::timeScale() <= 0.0f)
        return;
    if (UseBindingsFromInputManager)
        PollBindings();
    else
        PollDirectKeys();
}

void CarControllerInput::HandleLevelKeys() {
    curbside::GameController* game = GameController();
    if (!game)
        return;
    if (Input::GetKeyDown(Key::F3))
        game->RestartScene();
    if (Input::GetKeyDown(Key::N))
        game->SetNextCar();
    if (Input::GetKeyDown(Key::Equals))
        game->ChangeTimeScale(0.1f);
    if (Input::GetKeyDown(Key::Minus))
        game->ChangeTimeScale(-0.1f);
}

void CarControllerInput::PollDirectKeys() {
    targetHorizontal_ = horizontalAxis_.Axis();
    // One signed axis feeds both pedals: 0.6 gives acceleration 0.6 and brake 0, while -0.4 gives
    // acceleration 0 and brake 0.4.
    const float v = verticalAxis_.Axis();
    acceleration_ = engine::Mathf::Clamp01(v);
    brakeReverse_ = engine::Mathf::Clamp01(-v);
    boost_ = Input::GetKey(BoostKey);
    handBrake_ = Input::GetKey(HandBrakeKey);
    // Pitch up wins when both keys are held.
    pitch_ = Input::GetKey(PichUpKey) ? 1.0f : Input::GetKey(PichDownKey) ? -1.0f : 0.0f;

    if (Input::GetKeyDown(NextGearKey))
        NextGear();
    if (Input::GetKeyDown(PrevGearKey))
        PrevGear();
    if (Input::GetKeyDown(SwitchLightsKey))
        SwitchLights();
    if (Input::GetKeyDown(SwitchLeftTurnLightsKey))
        SwitchLeftTurnSignal();
    if (Input::GetKeyDown(SwitchRightTurnLightsKey))
        SwitchRightTurnSignal();
    if (Input::GetKeyDown(SwitchAlarmKey))
        SwitchAlarm();
    if (Input::GetKeyDown(ConnectTrailerKey))
        ConnectTrailer();
    if (Input::GetKeyDown(ResetCarKey))
        ResetCar();
    if (Input::GetKeyDown(RestoreCarKey))
        RestoreCar();
    if (Input::GetKeyDown(ChangeViewKey))
        ChangeView();
    if (Input::GetKeyDown(EnterExitKey))
        TryExitFromCar();
}

void CarControllerInput::PollBindings() {
    // Must run before the button tests below, which read the direction flags it sets for this
    // frame.
    UpdateDpad();
    targetHorizontal_ = steerAxis_.Axis();
    // Acceleration and brake have separate axes here, so both can be applied at once, and their
    // values are passed on unclamped.
    acceleration_ = accelerationAxis_.Axis();
    brakeReverse_ = brakeReverseAxis_.Axis();
    boost_ = boostButton_.Button();
    handBrake_ = handBrakeButton_.Button();
    pitch_ = pitchAxis_.Axis();

    if (nextGearButton_.ButtonDown())
        NextGear();
    if (prevGearButton_.ButtonDown())
        PrevGear();
    if (switchLightsButton_.ButtonDown())
        SwitchLights();
    if (switchLeftTurnLightsButton_.ButtonDown() || dpadLeftDown_)
        SwitchLeftTurnSignal();
    if (switchRightTurnLightsButton_.ButtonDown() || dpadRightDown_)
        SwitchRightTurnSignal();
    if (switchAlarmButton_.ButtonDown() || dpadDownDown_)
        SwitchAlarm();
    if (connectTrailerButton_.ButtonDown() || dpadUpDown_)
        ConnectTrailer();
    if (resetCarButton_.ButtonDown())
        ResetCar();
    if (restoreCarButton_.ButtonDown())
        RestoreCar();
    if (changeViewButton_.ButtonDown())
        ChangeView();
    if (enterExitButton_.ButtonDown())
        TryExitFromCar();
}

void CarControllerInput::UpdateDpad() {
    // Only a full deflection counts; a direction fires again only after that axis came back to 0.
    const int x = static_cast<int>(dpadX_.Axis());
    const int y = static_cast<int>(dpadY_.Axis());
    // Going from 0 to 1 fires once and holding 1 does not fire again. A jump straight from 1 to -1
    // fires nothing, because the previous value was not 0.
    dpadUpDown_ = y > 0 && prevDpadValue_.second == 0;
    dpadDownDown_ = y < 0 && prevDpadValue_.second == 0;
    dpadRightDown_ = x > 0 && prevDpadValue_.first == 0;
    dpadLeftDown_ = x < 0 && prevDpadValue_.first == 0;
    // Stored last, since the four tests above compare against the previous poll.
    prevDpadValue_ = {x, y};
}

void CarControllerInput::NextGear() {
    if (CarController* car = Car())
        car->NextGear();
}

void CarControllerInput::PrevGear() {
    if (CarController* car = Car())
        car->PrevGear();
}

void CarControllerInput::SwitchLights() {
    if (CarLighting* lighting = carLighting_.get())
        lighting->SwitchMainLights();
}

void CarControllerInput::SwitchLeftTurnSignal() {
    TurnsEnable(TurnsStates::Left);
}

void CarControllerInput::SwitchRightTurnSignal() {
    TurnsEnable(TurnsStates::Right);
}

void CarControllerInput::SwitchAlarm() {
    TurnsEnable(TurnsStates::Alarm);
}

void CarControllerInput::TurnsEnable(TurnsStates state) {
    if (CarLighting* lighting = carLighting_.get())
        lighting->TurnsEnable(state);
}

void CarControllerInput::ConnectTrailer() {
    if (CarController* car = Car())
        car->TryConnectDisconnectTrailer();
}

void CarControllerInput::ResetCar() {
    // Uses the general vehicle rather than Car(), so reset and restore do not depend on the
    // vehicle being a car.
    if (VehicleController* v = Vehicle())
        v->ResetVehicle();
}

void CarControllerInput::RestoreCar() {
    if (VehicleController* v = Vehicle())
        v->RestoreVehicle();
}

void CarControllerInput::ChangeView() {
    OnChangeViewAction.SafeInvoke();
}

void CarControllerInput::TryExitFromCar() {
    // The player is looked up among the parents at each request; without one, the request is
    // ignored.
    if (auto* player = GetComponentInParent<PlayerController>(true))
        player->ExitFromCar();
}

bool CarControllerInput::IsPointerOverUIObject(engine::Vector3 screenPosition) {
    // Without an event system, every finger counts as being on free space and may turn the camera.
    engine::EventSystem* events = engine::EventSystem::current();
    if (!events)
        return false;
    return !events->RaycastAll(engine::Vector2{screenPosition.x, screenPosition.y}).empty();
}

}  // namespace curbside
