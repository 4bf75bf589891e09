/*
 * Marks a checkpoint as passed when a collider tagged "Player" enters its trigger, then ignores
 * later contacts.
 */
#include "src/game/Orb_CheckPointCollisionDetection.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(Orb_CheckPointCollisionDetection)

void Orb_CheckPointCollisionDetection::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject()->CompareTag("Player") || CheckPointPassed)
        return;
    // An object with another name leaves the flag unset, so each later entry is checked again.
    const std::string& own = gameObject()->name();
    if (own == "Checkpoint-1" || own == "Checkpoint-2" || own == "Checkpoint-3") {
        CheckPointPassed = true;
        engine::Log::Info("Parking Level {}", own);
    }
}

}  // namespace curbside
