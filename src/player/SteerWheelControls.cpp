/*
 * Connects an on-screen wheel and four buttons to one CarControllerInput, then copies the wheel's
 * output into it on each update.
 */
#include "src/player/SteerWheelControls.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(SteerWheelControls)

void SteerWheelControls::Init(CarControllerInput* userInput) {
    BaseControls::Init(userInput);
    if (curbside::SteerWheelUI* wheel = SteerWheelUI.get())
        wheel->Init(userInput);
    BindPedals(AccelerationBtn, BrakeReverseBtn);
    BindHandBrakeAndBoost(HandBrakeBtn, BoostBtn);
}

void SteerWheelControls::Update() {
    CarControllerInput* in = UserInput();
    curbside::SteerWheelUI* wheel = SteerWheelUI.get();
    // With either one missing, no steering is written in this frame.
    if (in && wheel)
        in->SetSteer(wheel->HorizontalControl());
}

}  // namespace curbside
