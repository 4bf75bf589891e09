#pragma once
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "src/vehicles/CarDriveScript.h"

namespace curbside {

class CarController;
class CarScriptedControl;

// A command-line drive of one car, on an object of its own in the scene. At its first physics step,
// when every object of the scene has started, it picks the car: the player's car, else the first
// car, else it puts the chosen template at the scene's "Respawn" object. It then plays the drive
// script through a scripted driver that takes over the car's control source, records telemetry,
// and ends the run a second after the last key when no other limit was given.
class CarDriveSession : public engine::Behaviour {
public:
    std::string CarTemplate;  ///< asset name of the car to place where the scene has none
    std::optional<CarDriveScript> Script;
    std::string RecordFile;        ///< empty: no telemetry
    bool QuitAfterScript = false;  ///< end the run after the script

    CarController* car() const { return car_.get(); }
    void FixedUpdate() override;

private:
    void Setup();

    bool setUp_ = false;
    engine::Ref<CarController> car_;
    engine::Ref<CarScriptedControl> driver_;
    float quitAt_ = 0.0f;
};

}  // namespace curbside
