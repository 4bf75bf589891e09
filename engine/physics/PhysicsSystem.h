#pragma once
#include "engine/core/Subsystem.h"

namespace engine {

class Engine;

// Plugs the shared physics world into the frame loop: every fixed step runs the world's step
// (pre-step listeners such as wheel colliders, the Bullet step, then joint breaks and contact
// callbacks).
class PhysicsSystem : public Subsystem {
public:
    void OnFixedStep(float fixedDeltaTime) override;
    // After FixedUpdate-driven subsystems that may add forces; before anything that reads poses.
    int Order() const override { return 100; }
};

// Registers physics with the engine; the app calls this once at start-up. Returns the subsystem.
PhysicsSystem& InstallPhysics(Engine& engine);

}  // namespace engine
