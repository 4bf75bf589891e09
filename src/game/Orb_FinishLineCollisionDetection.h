#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace curbside {

// On the finish line's trigger volume (an object named "Finish"): the player's car entering it
// completes the level, once per scene load.
class Orb_FinishLineCollisionDetection : public engine::Behaviour {
public:
    bool FinishLinePassed = false;

    ENGINE_FIELDS(FinishLinePassed)

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace curbside
