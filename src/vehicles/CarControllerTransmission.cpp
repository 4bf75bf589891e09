// The car's transmission step: torque to the drive wheels, then the automatic gearbox.
#include <cmath>

#include "engine/math/Mathf.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/CarTransmissionRules.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

void CarController::TransmissionStep(float dt) {
    // 1. Wheel torque.
    if (engine::Mathf::Approximately(CurrentAcceleration, 0.0f) || (!Gearbox.HasRGear && currentGear_ < 0)) {
        for (const engine::Ref<Wheel>& wheel : driveWheels_)
            if (wheel)
                wheel->SetMotorTorque(0.0f);
    } else {
        const float ratio = CurrentGearRatio();
        const float torque = changeGearTimer_ > 0.0f ? 0.0f
                                                     : CurrentAcceleration * CurrentMotorTorque() *
                                                           maxMotorTorquePerWheel_ * ratio;
        const float expected = ratio != 0.0f ? EngineRPM / ratio : 0.0f;
        const float margin = ratio != 0.0f ? std::abs(400.0f / ratio) : 0.0f;
        for (const engine::Ref<Wheel>& wheel : driveWheels_)
            if (wheel)
                wheel->SetMotorTorque(
                    CarTransmissionRules::DriveWheelTorque(torque, expected, margin, wheel->RPM()));
    }

    // 2. Gear-change timer.
    if (changeGearTimer_ > 0.0f)
        changeGearTimer_ -= dt;
    if (changeGearTimer_ > 0.0f || !Gearbox.AutomaticGearBox)
        return;

    AutomaticShifting();
}

void CarController::AutomaticShifting() {
    // 3. The drive wheels.
    bool slipping = false, grounded = false;
    float sum = 0.0f;
    for (const engine::Ref<Wheel>& wheel : driveWheels_) {
        if (!wheel || !wheel->enabled())
            continue;  // a wheel lost to damage counts for nothing
        slipping |= wheel->ForwardSlipNormalized > 0.9f;
        grounded |= wheel->IsGrounded();
        sum += wheel->RPM();
    }

    // 4. Up-shift, 5. otherwise down-shift.
    if (CarTransmissionRules::WantsUpShift(Engine, EngineRPM, currentGear_, ForwardGears(), grounded,
                                           slipping)) {
        NextGear();
    } else if (currentGear_ >= 1) {
        const float lower = allGearsRatio_[static_cast<std::size_t>(CurrentGearIndex() - 1)];
        if (CarTransmissionRules::WantsDownShift(Engine, EngineRPM, currentGear_, CurrentGearRatio(), lower))
            PrevGear();
    }

    // 6. Brake-to-reverse and pulling away.
    const int g = currentGear_;
    bool checkNeutral = false;  // go straight to 8
    if (g == 0) {
        if (CurrentBrake > 0.0f) {
            SetCurrentGear(-1);
            return;
        }
        if (CurrentAcceleration > 0.0f) {
            SetCurrentGear(1);
            return;
        }
    } else if (g < 0 && sum >= 0.0f) {
        checkNeutral = true;
    }
    // 7. Still rolling: keep the gear.
    if (!checkNeutral && VehicleDirection() != 0)
        return;
    // 8. Stopped (or not rolling backward in reverse) with the pedal released: neutral.
    if (engine::Mathf::Approximately(CurrentAcceleration, 0.0f))
        SetCurrentGear(0);
}

}  // namespace curbside
