#include "src/game/Orb_FinishLineCollisionDetection.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "src/game/GameController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(Orb_FinishLineCollisionDetection)

void Orb_FinishLineCollisionDetection::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject()->CompareTag("Player") || FinishLinePassed || gameObject()->name() != "Finish")
        return;
    FinishLinePassed = true;
    engine::Log::Info("Parking Level Finished!");
    if (GameController* game = GameController::Instance())
        game->LevelSuccessfull();
}

}  // namespace curbside
