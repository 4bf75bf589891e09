/*
 * Enters a light in the shared render list when enabled and takes it out when disabled or
 * destroyed, using registrySlot for both.
 */
#include "engine/render/Light.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

Light::~Light() {
    RenderRegistry::Remove(RenderRegistry::lights(), registrySlot);
}
void Light::OnEnable() {
    RenderRegistry::Add<Light>(RenderRegistry::lights(), this, registrySlot);
}
void Light::OnDisable() {
    RenderRegistry::Remove(RenderRegistry::lights(), registrySlot);
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::Light)
