#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "src/player/BaseControls.h"
#include "src/player/ButtonCustom.h"
#include "src/player/SteerWheelUI.h"

namespace curbside {

// The on-screen steering wheel with pedals, handbrake and boost; the wheel's output is the steering
// target every frame.
class SteerWheelControls : public BaseControls {
public:
    engine::Ref<curbside::SteerWheelUI> SteerWheelUI;
    engine::Ref<ButtonCustom> AccelerationBtn;
    engine::Ref<ButtonCustom> BrakeReverseBtn;
    engine::Ref<ButtonCustom> HandBrakeBtn;
    engine::Ref<ButtonCustom> BoostBtn;

    ENGINE_FIELDS(SteerWheelUI, AccelerationBtn, BrakeReverseBtn, HandBrakeBtn, BoostBtn)

    void Init(CarControllerInput* userInput) override;
    void Update() override;
};

}  // namespace curbside
