#pragma once
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "src/player/InitializePlayer.h"

namespace curbside {

class CarController;

// The root of one player: binding it to a car binds every per-player component it lists to the same
// car, marks the car as the player's and moves the audio listener onto it (through the car's sound). Built from the desktop or
// the mobile template of the resources settings.
class PlayerController : public InitializePlayer {
public:
    // Bound and unbound together with this controller, in list order.
    std::vector<engine::Ref<InitializePlayer>> InitializeObjects;
    // Binding gives the car an active audio listener; unbinding removes it.
    bool NeedAddAudiolistinerToCar = true;

    ENGINE_FIELDS_WITH_BASE(InitializePlayer, InitializeObjects, NeedAddAudiolistinerToCar)

    // The most recently created player controller (reads null once destroyed).
    static inline engine::Ref<PlayerController> Instance;

    // Instance, or a new unbound controller from the template for the current platform.
    static PlayerController* GetOrCreatePlayerController();

    bool CanExitFromCar() const { return canExitFromCar_; }
    // Raised by ExitFromCar with the car that was left.
    engine::Event<CarController*> OnExitAction;

    void Awake() override;
    void OnDestroy() override;

    bool Initialize(VehicleController* vehicle) override;
    void Uninitialize() override;

    void EnterInCar(CarController* car);
    void ExitFromCar();
    // Puts the player's object at the target's world position, then its world rotation.
    void SetWorldPos(engine::Transform* target);

private:
    bool canExitFromCar_ = false;
};

}  // namespace curbside
