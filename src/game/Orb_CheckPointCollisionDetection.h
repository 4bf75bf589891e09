#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace curbside {

// On a checkpoint's trigger volume: the player's car passing through marks it passed, once per
// scene load. Only the objects named "Checkpoint-1" to "Checkpoint-3" count.
class Orb_CheckPointCollisionDetection : public engine::Behaviour {
public:
    bool CheckPointPassed = false;

    ENGINE_FIELDS(CheckPointPassed)

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace curbside
