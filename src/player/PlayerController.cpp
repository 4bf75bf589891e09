/*
 * Creates and runs the root object of a player. Initialize binds the controller, then its listed
 * components, and marks the vehicle; Uninitialize reverses this and also stops the car's engine.
 * EnterInCar and ExitFromCar wrap the pair for a player who can get out again.
 */
#include "src/player/PlayerController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "src/effects/VehicleSFX.h"
#include "src/foundation/B.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/VehicleController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(PlayerController)

PlayerController* PlayerController::GetOrCreatePlayerController() {
    // A destroyed controller reads as null here, so the next call builds a new one.
    if (PlayerController* existing = Instance.get())
        return existing;
    const curbside::ResourcesSettings* resources = B::ResourcesSettings();
    const curbside::GameSettings* game = B::GameSettings();
    if (!resources)
        return nullptr;
    // Without game settings the desktop template is used.
    const bool mobile = game && game->IsMobilePlatform();
    const auto& source =
        mobile ? resources->PlayerControllerTemplate_ForMobile : resources->PlayerControllerTemplate;
    PlayerController* created = engine::Instantiate(source);
    if (created)
        Instance = created;  // also set at creation; repeated for a template whose root woke inactive
    return created;
}

void PlayerController::Awake() {
    Instance = this;
}

void PlayerController::OnDestroy() {
    if (VehicleController* v = Vehicle())
        v->IsPlayerVehicle = false;
}

bool PlayerController::Initialize(VehicleController* vehicle) {
    // When already bound, the base calls this class's Uninitialize first, releasing the old car
    // and the listed components. A false result means this object is being destroyed, so callers
    // must not go on using it.
    if (!InitializePlayer::Initialize(vehicle)) {
        engine::Destroy(gameObject());
        return false;
    }
    for (const auto& component : InitializeObjects)
        if (InitializePlayer* p = component.get())
            p->Initialize(vehicle);
    vehicle->IsPlayerVehicle = true;
    // A trailer has no car view and so gets no listener.
    if (Car() && NeedAddAudiolistinerToCar)
        if (VehicleSFX* sfx = Car()->VehicleSFX())
            sfx->AddStudioListiner();
    return true;
}

void PlayerController::Uninitialize() {
    if (CarController* car = Car()) {
        if (NeedAddAudiolistinerToCar)
            if (VehicleSFX* sfx = car->VehicleSFX())
                sfx->RemoveStudioListiner();
        car->StopEngine();
    }
    if (VehicleController* v = Vehicle())
        v->IsPlayerVehicle = false;
    // The base clears Vehicle() and Car(), so everything that reads them has to come before this
    // call.
    InitializePlayer::Uninitialize();
    for (const auto& component : InitializeObjects)
        if (InitializePlayer* p = component.get())
            p->Uninitialize();
}

void PlayerController::EnterInCar(CarController* car) {
    Initialize(car);
    // Initialize alone does not grant this, which is how a player placed in a car by the game is
    // kept there.
    canExitFromCar_ = true;
}

void PlayerController::ExitFromCar() {
    if (!canExitFromCar_)
        return;
    // Kept before unbinding, which clears Car(); listeners are told only after the car has been
    // released.
    engine::Ref<CarController> left = Car();
    Uninitialize();
    OnExitAction.SafeInvoke(left.get());
}

void PlayerController::SetWorldPos(engine::Transform* target) {
    if (!target)
        return;
    transform()->SetPosition(target->position());
    transform()->SetRotation(target->rotation());
}

}  // namespace curbside
