#include "src/vehicles/CarScriptedControl.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "src/vehicles/CarController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(CarScriptedControl)

void CarScriptedControl::SetScript(CarDriveScript script) {
    script_ = std::move(script);
    next_ = 0;
    elapsed_ = 0.0f;
}

void CarScriptedControl::FixedUpdate() {
    // Keys due by the start of this step take effect now.
    const auto& keys = script_.keys();
    while (next_ < keys.size() && keys[next_].t <= elapsed_ + 1e-4f) Apply(keys[next_++]);
    elapsed_ += engine::Time::fixedDeltaTime();
}

void CarScriptedControl::Apply(const CarDriveKey& key) {
    if (key.Acceleration)
        Values.acceleration = *key.Acceleration;
    if (key.BrakeReverse)
        Values.brakeReverse = *key.BrakeReverse;
    if (key.Horizontal)
        Values.horizontal = *key.Horizontal;
    if (key.Pitch)
        Values.pitch = *key.Pitch;
    if (key.HandBrake)
        Values.handBrake = *key.HandBrake;
    if (key.Boost)
        Values.boost = *key.Boost;
    if (key.command.empty())
        return;
    CarController* car = GetComponent<CarController>();
    if (!car) {
        engine::Log::Error("[{0}] drive command {1} without a CarController", name(), key.command);
        return;
    }
    if (key.command == "NextGear")
        car->NextGear();
    else if (key.command == "PrevGear")
        car->PrevGear();
    else if (key.command == "ResetCar")
        car->ResetVehicle();
    else if (key.command == "RestoreCar")
        car->RestoreVehicle();
    else if (key.command == "StartEngine")
        car->StartEngine();
    else if (key.command == "StopEngine")
        car->StopEngine();
}

}  // namespace curbside
