/*
 * Copies the component's values into RenderSystem's static settings when enabled, so a field
 * changed later has no effect until the next OnEnable.
 */
#include "engine/render/SceneLighting.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void SceneLighting::OnEnable() {
    RenderSystem::ambientLight = ambient;
    RenderSystem::directionalLightScale = directionalScale;
    RenderSystem::skyOverride = overrideSky;
    RenderSystem::skyColor = skyColor;
}

void SceneLighting::OnDisable() {
    RenderSystem::ambientLight = RenderSystem::kDefaultAmbient;
    RenderSystem::directionalLightScale = 1.0f;
    // With the override off, skyColor can keep its last value.
    RenderSystem::skyOverride = false;
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::SceneLighting)
