#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "src/vehicles/VehicleController.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

class CarController;
class GameController;
class VehicleController;

// Base of every per-player component (input, camera, dashboard and the player controller itself):
// bound to one vehicle at a time and unbound again. A bound component's object is active; an
// unbound one's is not, so its per-frame work only runs while it serves a vehicle.
class InitializePlayer : public engine::Behaviour {
public:
    // Vehicle to bind to when first activated, for components placed in a scene by hand.
    engine::Ref<VehicleController> TargetVehicle;

    ENGINE_FIELDS(TargetVehicle)

    VehicleController* Vehicle() const { return vehicle_.get(); }
    // The bound vehicle when it is a car, else null (a trailer binds without being a car).
    CarController* Car() const { return car_.get(); }
    bool IsInitialized() const { return isInitialized_; }
    // The scene's game controller, or null.
    curbside::GameController* GameController() const;

    // Binds to TargetVehicle, or switches the object off when there is nothing to bind.
    void Start() override;
    // Unbinds first when bound, activates the object and binds. Subclasses call this first and then
    // do their own set-up. Returns whether a vehicle is bound.
    virtual bool Initialize(VehicleController* vehicle);
    // Releases the vehicle and deactivates the object. Subclasses undo their set-up, then call this.
    virtual void Uninitialize();

private:
    engine::Ref<VehicleController> vehicle_;
    engine::Ref<CarController> car_;
    bool isInitialized_ = false;
};

}  // namespace curbside
