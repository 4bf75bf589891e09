#pragma once
#include <cstddef>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "src/vehicles/CarDriveScript.h"
#include "src/vehicles/ICarControl.h"

namespace curbside {

class CarController;
class CarControllerInput;

// The six control values as plain data.
struct CarControlValues {
    float acceleration = 0.0f, brakeReverse = 0.0f, horizontal = 0.0f, pitch = 0.0f;
    bool handBrake = false, boost = false;
};

// A driver that plays a drive script into the car on its own object, one physics step at a time:
// each key's values hold from its time on, each command fires once on the car. Without a script
// the values are whatever code writes into Values (tests, tools).
//
// A car the player drives keeps the player's input component as its control source: the script
// then goes through that component instead (DriveThrough), writing each key's values with its Set…
// calls and firing commands through its commands, so the drive exercises the path a player's
// devices and on-screen controls take. Values names what the script holds in either case.
class CarScriptedControl : public engine::Behaviour, public ICarControl {
public:
    CarControlValues Values;

    void SetScript(CarDriveScript script);
    const CarDriveScript& script() const { return script_; }
    float elapsed() const { return elapsed_; }  ///< s of physics time played
    // Plays the keys through the input component from now on; null plays them into Values again.
    // Polling of the component's devices is the caller's business.
    void DriveThrough(CarControllerInput* input);
    CarControllerInput* input() const { return input_.get(); }
    bool finished() const { return next_ >= script_.keys().size(); }

    float Acceleration() const override { return Values.acceleration; }
    float BrakeReverse() const override { return Values.brakeReverse; }
    float Horizontal() const override { return Values.horizontal; }
    float Pitch() const override { return Values.pitch; }
    bool HandBrake() const override { return Values.handBrake; }
    bool Boost() const override { return Values.boost; }

    void FixedUpdate() override;

private:
    void Apply(const CarDriveKey& key);
    void ApplyToInput(const CarDriveKey& key, CarControllerInput& input);
    void FireOnCar(const std::string& command);

    CarDriveScript script_;
    std::size_t next_ = 0;
    float elapsed_ = 0.0f;
    engine::Ref<CarControllerInput> input_;
};

}  // namespace curbside
