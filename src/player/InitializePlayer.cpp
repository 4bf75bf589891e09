/*
 * Ties a component to one vehicle and switches its object on or off with that binding. Start and
 * outside callers both go through Initialize; the vehicle, the car view of it and the bound flag
 * change together.
 */
#include "src/player/InitializePlayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "src/game/GameController.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/VehicleController.h"

namespace curbside {

// Registered so that files can list per-player components by this base type.
ENGINE_REGISTER_COMPONENT(InitializePlayer)

curbside::GameController* InitializePlayer::GameController() const {
    return curbside::GameController::Instance();
}

void InitializePlayer::Start() {
    // A binding made before Start runs wins over TargetVehicle.
    if (IsInitialized())
        return;
    if (TargetVehicle)
        Initialize(TargetVehicle.get());
    else
        gameObject()->SetActive(false);
}

bool InitializePlayer::Initialize(VehicleController* vehicle) {
    // The call is virtual, so a subclass's clean-up runs while the old vehicle is still set.
    if (IsInitialized())
        Uninitialize();
    gameObject()->SetActive(true);
    vehicle_ = vehicle;
    car_ = dynamic_cast<CarController*>(vehicle);
    isInitialized_ = vehicle_ != nullptr;
    if (!isInitialized_)
        engine::Log::Error("Error initialize player: Car is null");
    return isInitialized_;
}

void InitializePlayer::Uninitialize() {
    vehicle_ = nullptr;
    car_ = nullptr;
    isInitialized_ = false;
    gameObject()->SetActive(false);
}

}  // namespace curbside
