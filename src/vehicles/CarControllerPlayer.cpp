/*
 * Hands getting in and out of the car over to the player controller.
 */
#include "src/player/PlayerController.h"
#include "src/vehicles/CarController.h"

namespace curbside {

void CarController::EnterInCar() {
    if (PlayerController* player = PlayerController::GetOrCreatePlayerController())
        player->EnterInCar(this);
}

void CarController::ExitFromCar() {
    // Unlike entry, leaving creates no player; without one it does nothing.
    if (PlayerController* player = PlayerController::Instance.get())
        player->ExitFromCar();
}

}  // namespace curbside
