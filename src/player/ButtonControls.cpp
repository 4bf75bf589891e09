/*
 * Binds the six buttons of the plain scheme to the input component through the helpers of
 * BaseControls, with −1 as full left and +1 as full right.
 */
#include "src/player/ButtonControls.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(ButtonControls)

void ButtonControls::Init(CarControllerInput* userInput) {
    BaseControls::Init(userInput);
    BindPedals(AccelerationBtn, BrakeReverseBtn);
    BindSteerButton(LeftSteerBtn, -1.0f);
    BindSteerButton(RightSteerBtn, 1.0f);
    BindHandBrakeAndBoost(HandBrakeBtn, BoostBtn);
}

}  // namespace curbside
