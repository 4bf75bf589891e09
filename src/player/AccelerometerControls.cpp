/*
 * Turns the phone's tilt into a steering value each frame and ties the on-screen pedals, handbrake
 * and boost to the same input component. Init binds the buttons, OnEnable and OnDisable switch the
 * sensor along with the scheme, and Update runs from the sensor reading through the slide
 * correction and smoothing to SetSteer.
 */
#include "src/player/AccelerometerControls.h"

#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "src/player/InputHelper.h"
#include "src/player/MobileControlRules.h"
#include "src/vehicles/CarController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(AccelerometerControls)

CarController* AccelerometerControls::Car() const {
    CarControllerInput* in = UserInput();
    return in ? in->Car() : nullptr;
}

void AccelerometerControls::Init(CarControllerInput* userInput) {
    BaseControls::Init(userInput);
    BindPedals(AccelerationBtn, BrakeReverseBtn);
    BindHandBrakeAndBoost(HandBrakeBtn, BoostBtn);
}

void AccelerometerControls::OnEnable() {
    InputHelper::EnableAccelerometer();
    // The sensor is switched on again whenever the application regains focus. Passing this as the
    // owner is what lets OnDisable remove the handler.
    engine::Application::focusChanged().Subscribe(
        [](bool focused) {
            if (focused)
                InputHelper::EnableAccelerometer();
        },
        this);
}

void AccelerometerControls::OnDisable() {
    // The handler goes first, so a later return of focus cannot switch the sensor on for a
    // disabled scheme.
    engine::Application::focusChanged().UnsubscribeOwner(this);
    InputHelper::DisableAccelerometer();
}

void AccelerometerControls::Update() {
    // 1–2. The phone's roll beyond the dead zone, as a steering angle.
    const engine::Vector3 g = InputHelper::GetAccelerometerData();
    float a = MobileControlRules::TiltSteerAngle(g.x, DeadZone, MaxAngle);
    // 3. Help against a slide.
    CarController* car = Car();
    // The drift angle is added before the smoothing, so the correction eases in and out together
    // with the tilt instead of jumping. Without a car the tilt steers alone.
    if (car && MobileControlRules::CounterSteerApplies(true, car->InHandBrake(), car->CurrentSpeed, car->VelocityAngle))
        a += car->VelocityAngle;
    // 4–5. Smoothed into the steering target.
    horizontalAxis_ = MobileControlRules::TiltSmoothStep(horizontalAxis_, a, AccelerometerLerpSpeed,
                                                         engine::Time::deltaTime());
    // The smoothed value advances even without an input component, so steering carries on from the
    // current tilt once one is present.
    if (CarControllerInput* in = UserInput())
        in->SetSteer(horizontalAxis_);
}

}  // namespace curbside
