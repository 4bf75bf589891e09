/*
 * Plays the keys of a drive script against a clock that advances with the physics steps.
 * FixedUpdate hands each due key to Apply, which updates Values and then sends the key either
 * through the player's input component or, for its command, straight to the car. The script, the
 * next key's index and the clock belong together, and SetScript replaces all three.
 */
#include "src/vehicles/CarScriptedControl.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "src/effects/CarLighting.h"
#include "src/player/CarControllerInput.h"
#include "src/vehicles/CarController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(CarScriptedControl)

void CarScriptedControl::SetScript(CarDriveScript script) {
    // Values is left alone, so what an earlier script set still holds until a key of the new one
    // names it.
    script_ = std::move(script);
    next_ = 0;
    elapsed_ = 0.0f;
}

// Nothing already held in Values is passed on to the component; only keys applied after this call
// reach it.
void CarScriptedControl::DriveThrough(CarControllerInput* input) {
    input_ = input;
}

void CarScriptedControl::FixedUpdate() {
    // Keys due by the start of this step take effect now.
    const auto& keys = script_.keys();
    while (next_ < keys.size() && keys[next_].t <= elapsed_ + 1e-4f) Apply(keys[next_++]);
    // Advancing after the keys lets a key at 0 act on the very first step.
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
    // Values is already updated by now, so it shows what the script holds on this path too. The
    // return keeps the command from firing a second time on the car.
    if (CarControllerInput* input = input_.get()) {
        ApplyToInput(key, *input);
        return;
    }
    if (!key.command.empty())
        FireOnCar(key.command);
}

void CarScriptedControl::ApplyToInput(const CarDriveKey& key, CarControllerInput& input) {
    // Only what the key names is written, so values set another way in between (a test's steering
    // helper, an on-screen control) hold until a later key names them.
    if (key.Acceleration)
        input.SetAcceleration(*key.Acceleration);
    if (key.BrakeReverse)
        input.SetBrakeReverse(*key.BrakeReverse);
    if (key.Horizontal)
        input.SetSteer(*key.Horizontal);  // smoothed like a player's steering
    if (key.Pitch)
        input.SetPitch(*key.Pitch);
    if (key.HandBrake)
        input.SetHandBrake(*key.HandBrake);
    if (key.Boost)
        input.SetBoost(*key.Boost);
    if (key.command.empty())
        return;
    // Of the names in CarDriveScript::Commands(), StartEngine and StopEngine have no branch here
    // and go to the car through the last else.
    if (key.command == "NextGear")
        input.NextGear();
    else if (key.command == "PrevGear")
        input.PrevGear();
    else if (key.command == "ResetCar")
        input.ResetCar();
    else if (key.command == "RestoreCar")
        input.RestoreCar();
    else if (key.command == "SwitchLights")
        input.SwitchLights();
    else if (key.command == "SwitchLeftTurnSignal")
        input.SwitchLeftTurnSignal();
    else if (key.command == "SwitchRightTurnSignal")
        input.SwitchRightTurnSignal();
    else if (key.command == "SwitchAlarm")
        input.SwitchAlarm();
    else if (key.command == "ConnectTrailer")
        input.ConnectTrailer();
    else
        FireOnCar(key.command);  // the engine has no player command of its own
}

// Looks for the controller on this component's own object. Without one the command is logged and
// dropped, and the script plays on.
void CarScriptedControl::FireOnCar(const std::string& command) {
    CarController* car = GetComponent<CarController>();
    if (!car) {
        engine::Log::Error("[{0}] drive command {1} without a CarController", name(), command);
        return;
    }
    // The lighting component is looked up only once no car command has matched, and it may sit on
    // a child object. On a car without one, the light commands do nothing.
    if (command == "NextGear")
        car->NextGear();
    else if (command == "PrevGear")
        car->PrevGear();
    else if (command == "ResetCar")
        car->ResetVehicle();
    else if (command == "RestoreCar")
        car->RestoreVehicle();
    else if (command == "StartEngine")
        car->StartEngine();
    else if (command == "StopEngine")
        car->StopEngine();
    else if (command == "ConnectTrailer")
        car->TryConnectDisconnectTrailer();
    else if (CarLighting* lights = car->GetComponentInChildren<CarLighting>()) {
        if (command == "SwitchLights")
            lights->SwitchMainLights();
        else if (command == "SwitchLeftTurnSignal")
            lights->TurnsEnable(TurnsStates::Left);
        else if (command == "SwitchRightTurnSignal")
            lights->TurnsEnable(TurnsStates::Right);
        else if (command == "SwitchAlarm")
            lights->TurnsEnable(TurnsStates::Alarm);
    }
}

}  // namespace curbside
