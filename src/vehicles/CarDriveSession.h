#pragma once
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "src/vehicles/CarDriveScript.h"

namespace curbside {

class CarController;
class CarControllerInput;
class CarScriptedControl;
class CarTelemetry;

// A command-line drive of one car, on an object of its own in the scene. At its first physics step,
// when every object of the scene has started, it picks the car: the player's car, else the first
// car, else it puts the chosen template at the scene's "Respawn" object. It then plays the drive
// script and records telemetry, and ends the run a second after the last key when no other limit
// was given. A car under the player's input component is driven through that component (its device
// polling paused meanwhile), so the run takes the player's path; any other car gets a scripted
// driver as its control source.
class CarDriveSession : public engine::Behaviour {
public:
    std::string CarTemplate;  ///< asset name of the car to place where the scene has none
    std::optional<CarDriveScript> Script;
    std::string RecordFile;        ///< empty: no telemetry
    bool QuitAfterScript = false;  ///< end the run after the script

    CarController* car() const { return car_.get(); }
    CarScriptedControl* driver() const { return driver_.get(); }
    // The player's input component the script goes through, or null for a scripted driver.
    CarControllerInput* input() const { return input_.get(); }
    float elapsed() const { return elapsed_; }  ///< s of physics time since the drive began

    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void Setup();
    void Abort(const std::string& why);

    bool setUp_ = false;
    bool playing_ = false;
    engine::Ref<CarController> car_;
    engine::Ref<CarScriptedControl> driver_;
    engine::Ref<CarControllerInput> input_;
    engine::Ref<CarTelemetry> telemetry_;
    bool failed_ = false;  ///< part of the drive failed: the run ends with a failure code
    float quitAt_ = 0.0f;
    float elapsed_ = 0.0f;
};

}  // namespace curbside
