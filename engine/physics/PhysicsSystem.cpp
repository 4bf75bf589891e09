/*
 * Forwards each fixed step to the single shared physics world, and installs the subsystem once,
 * handing back the existing one on repeat calls.
 */
#include "engine/physics/PhysicsSystem.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void PhysicsSystem::OnFixedStep(float fixedDeltaTime) {
    PhysicsWorld::Instance().Step(fixedDeltaTime);
}

PhysicsSystem& InstallPhysics(Engine& engine) {
    if (auto* existing = engine.GetSubsystem<PhysicsSystem>())
        return *existing;
    return engine.AddSubsystem<PhysicsSystem>();
}

}  // namespace engine
