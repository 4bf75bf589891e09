#include "src/game/LevelDrivers.h"

#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "src/ai/PursuitAIControl.h"
#include "src/game/GameController.h"
#include "src/vehicles/CarController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(LevelDrivers)

void LevelDrivers::Add(CarController* car, PursuitAIControl* pursuer) {
    cars_.push_back(car);
    if (pursuer)
        pursuers_.push_back(pursuer);
}

void LevelDrivers::FixedUpdate() {
    GameController* game = GameController::Instance();
    if (!started_) {
        started_ = true;
        for (const engine::Ref<CarController>& car : cars_) {
            if (car && !car->EngineIsOn && !car->IsStartingEngine())
                car->StartEngine();
            // The AI's cars are not among those the player switches between.
            if (game)
                std::erase_if(game->AllCars,
                              [&](const engine::Ref<CarController>& c) { return c.get() == car.get(); });
        }
    }
    // The player may change cars (on foot, a restart): the chase follows the one driven now. A
    // pointer compare a step; the pursuers are touched only when it changes.
    CarController* player = game ? game->PlayerCar1() : nullptr;
    if (player == target_.get())
        return;
    target_ = player;
    for (const engine::Ref<PursuitAIControl>& p : pursuers_)
        if (p)
            p->TargetRB = player ? player->RB.get() : nullptr;
}

}  // namespace curbside
