#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "src/player/BaseControls.h"
#include "src/player/ButtonCustom.h"

namespace curbside {

// Plain buttons: accelerator and brake pedals, left and right steering buttons, handbrake and boost.
// Steering buttons steer fully while a finger is on them, so a thumb can roll from one to the other.
class ButtonControls : public BaseControls {
public:
    engine::Ref<ButtonCustom> AccelerationBtn;
    engine::Ref<ButtonCustom> BrakeReverseBtn;
    engine::Ref<ButtonCustom> LeftSteerBtn;
    engine::Ref<ButtonCustom> RightSteerBtn;
    engine::Ref<ButtonCustom> HandBrakeBtn;
    engine::Ref<ButtonCustom> BoostBtn;

    ENGINE_FIELDS(AccelerationBtn, BrakeReverseBtn, LeftSteerBtn, RightSteerBtn, HandBrakeBtn, BoostBtn)

    void Init(CarControllerInput* userInput) override;
};

}  // namespace curbside
