#pragma once
// The systems a whole-game scenario needs besides its renderer (the null one, or GL for screenshots):
// input and interface, physics with the shipped layers, and the game's scene list.
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/InterfaceSetup.h"
#include "src/game/GameScenes.h"

namespace curbside::scenarios {

inline void InstallGameSystems(engine::Engine& e) {
    engine::PhysicsWorld::Instance().ResetSettings();
    engine::InstallInputAndInterface(e);
    engine::InstallPhysics(e);
    engine::ApplyPhysicsLayers();
    engine::SceneManager::ClearBuild();
    GameScenes::Register();
}

}  // namespace curbside::scenarios
