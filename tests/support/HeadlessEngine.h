#pragma once
// What every vehicle and game test starts from: a headless engine at a fixed frame time with physics and
// the null renderer, reading the shipped content through a fresh asset store, and default physics
// settings, so no test sees what an earlier one loaded or changed.
#include <memory>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"

namespace testsupport {

inline std::unique_ptr<engine::Engine> StartHeadlessEngine(float dt) {
    engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
    engine::Assets::Clear();
    auto e = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = dt});
    engine::PhysicsWorld::Instance().ResetSettings();
    engine::InstallPhysics(*e);
    e->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
    return e;
}

inline void StopHeadlessEngine(std::unique_ptr<engine::Engine>& e) {
    e.reset();
    engine::PhysicsWorld::Instance().ResetSettings();
    engine::Assets::Clear();
}

}  // namespace testsupport
