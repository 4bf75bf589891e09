// The car's engine step: pedals, traction control, rpm model, rev limiter, turbo and boost.
#include <cmath>

#include "src/vehicles/CarAssistRules.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/CarEngineRules.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

void CarController::EngineStep(float dt) {
    // 1. Starting: the start routine owns the rpm.
    if (!EngineIsOn && IsStartingEngine())
        return;
    // 2. Off: a firm press on the accelerator tries to start it.
    if (!EngineIsOn) {
        EngineRPM = 0.0f;
        CurrentTurbo = 0.0f;
        CurrentBrake = 0.0f;
        CurrentAcceleration = 0.0f;
        // Nothing of a running engine lingers on the display or in the sound.
        EngineLoad = 0.0f;
        InBoost = false;
        TCSMultiplayer = 1.0f;
        tcs_ = {};
        if (CarControl && CarControl->Acceleration() > 0.5f)
            StartEngine();
        return;
    }

    // 3. Pedals.
    const bool hasControl = static_cast<bool>(CarControl);
    const CarPedals pedals = CarEngineRules::ReadPedals(
        hasControl, BlockControl, Gearbox.AutomaticGearBox, currentGear_,
        hasControl ? CarControl->Acceleration() : 0.0f, hasControl ? CarControl->BrakeReverse() : 0.0f);
    CurrentAcceleration = pedals.acceleration;
    CurrentBrake = pedals.brake;

    // 4. Traction control, from the pedal before engine health scales it. It acts on the slip of the
    // physics step just done: the smoothed slip still remembers a spin for several steps after the
    // wheels have gripped again, and the torque would stay cut all that time.
    const float slip = Steer.TCS > 0.0f ? DriveWheelTractionSlip() : 0.0f;
    tcs_ = CarAssistRules::TcsStep(tcs_, Steer.TCS, CurrentAcceleration, slip, dt);
    TCSMultiplayer = tcs_.factor;

    // 5. A damaged engine pulls less.
    CurrentAcceleration *= EngineHealth();

    // 6. Rev-limiter cut in progress.
    if (InCutOff) {
        if (cutOffTimer_ > 0.0f) {
            cutOffTimer_ -= dt;
            EngineRPM = CarEngineRules::Approach(EngineRPM, Engine.TargetCutOffRPM,
                                                 Engine.RPMEngineToRPMWheelsFast, dt);
        }
        if (cutOffTimer_ <= 0.0f) {
            InCutOff = false;
            EngineRPM = Engine.TargetCutOffRPM;
        }
    }

    // 7. What the drive wheels turn at.
    const float w = MeanDriveWheelRpm();

    // 8. Rpm model.
    EngineLoad = 0.0f;
    if (!InCutOff) {
        const float target = CarEngineRules::TargetRpm(w, CurrentGearRatio(), currentGear_, Gearbox.HasRGear,
                                                       InHandBrake(), EngineRPM, CurrentAcceleration);
        TargetRPM = std::clamp(target, MinRPM(), MaxRPM());
        const float rate = CarEngineRules::RpmRate(Engine, CurrentAcceleration, TargetRPM, EngineRPM);
        EngineLoad = CarEngineRules::EngineLoad(TargetRPM, EngineRPM, CurrentAcceleration);
        EngineRPM = CarEngineRules::Approach(EngineRPM, TargetRPM, rate, dt);
    }

    // 9. Rev limiter.
    if (EngineRPM >= Engine.CutOffRPM) {
        PlayBackfireWithProbability();
        InCutOff = true;
        cutOffTimer_ = Engine.CutOffTime;
    }

    // 10. Turbo.
    if (Engine.EnableTurbo)
        CurrentTurbo = CarEngineRules::TurboStep(Engine, CurrentTurbo, EngineRPM, CurrentAcceleration,
                                                 InChangeGear(), dt);

    // 11. Boost.
    const CarBoostState boost = CarAssistRules::BoostStep(
        Engine.EnableBoost, hasControl, hasControl && CarControl->Boost(), BlockControl, BoostAmount, dt);
    InBoost = boost.inBoost;
    BoostAmount = boost.amount;
}

float CarController::MeanDriveWheelRpm() const {
    float sum = 0.0f;
    int n = 0;
    for (const engine::Ref<Wheel>& wheel : driveWheels_) {
        // Wheels lost to damage are disabled and no longer drive the engine.
        if (wheel && wheel->enabled()) {
            sum += wheel->RPM();
            ++n;
        }
    }
    return n > 0 ? sum / static_cast<float>(n) : MinRPM();
}

float CarController::DriveWheelTractionSlip() {
    float sum = 0.0f;
    int n = 0;
    for (const engine::Ref<Wheel>& wheel : driveWheels_) {
        // A wheel lost to damage neither spins nor grips: it says nothing about traction.
        if (wheel && wheel->enabled()) {
            wheel->UpdateContact();
            // A driven wheel that does not steer is past its grip as soon as drive and cornering
            // together ask too much of it: that is the wheel that lets the tail out under power, so
            // its side slip counts. A steered wheel sliding sideways is the car running wide, which
            // cutting the torque would only slow down, so only its forward slip counts.
            sum += wheel->IsSteeringWheel() ? wheel->ContactForwardSlipNormalized
                                            : wheel->ContactSlipNormalized;
            ++n;
        }
    }
    return n > 0 ? sum / static_cast<float>(n) : 0.0f;
}

}  // namespace curbside
