#pragma once
#include <cstddef>

#include "engine/core/Behaviour.h"
#include "src/vehicles/CarDriveScript.h"
#include "src/vehicles/ICarControl.h"

namespace curbside {

class CarController;

// The six control values as plain data.
struct CarControlValues {
    float acceleration = 0.0f, brakeReverse = 0.0f, horizontal = 0.0f, pitch = 0.0f;
    bool handBrake = false, boost = false;
};

// A driver that plays a drive script into the car on its own object, one physics step at a time:
// each key's values hold from its time on, each command fires once on the car. Without a script
// the values are whatever code writes into Values (tests, tools).
class CarScriptedControl : public engine::Behaviour, public ICarControl {
public:
    CarControlValues Values;

    void SetScript(CarDriveScript script);
    const CarDriveScript& script() const { return script_; }
    float elapsed() const { return elapsed_; }  ///< s of physics time played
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

    CarDriveScript script_;
    std::size_t next_ = 0;
    float elapsed_ = 0.0f;
};

}  // namespace curbside
