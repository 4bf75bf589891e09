/*
 * Resolves surface types to shared configs and ground objects to their entities. The instance
 * copies its designer-edited configs into a lookup when it registers; the static queries go
 * through that instance to the lookup and to a cache filled on demand. Only the default-config
 * query creates a missing registry; the other two log an error and return an empty config or null.
 */
#include "src/foundation/GroundDetection.h"

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "src/foundation/B.h"
#include "src/foundation/ResourcesSettings.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(GroundDetection)

void GroundDetection::InitSingleton() {
    configLookup_.clear();
    for (const GroundConfig& config : Configs) {
        if (configLookup_.contains(config.GroundType)) {
            engine::Log::Error("Has duplicate type configs");
            continue;
        }
        configLookup_.emplace(config.GroundType, std::make_shared<const GroundConfig>(config));
    }
    // Runs after the loop because it reads the lookup filled there. Instance() already answers
    // here, since Awake registers the instance before calling InitSingleton.
    DefaultGroundConfig = GetGroundConfig(DefaultGroundType);
}

GroundConfigPtr GroundDetection::GetDefaultGroundConfig() {
    if (!Instance()) {
        // Creating the registry registers it (its Awake).
        if (ResourcesSettings* resources = B::ResourcesSettings())
            engine::Instantiate(resources->DefaultGroundDetection);
        if (!Instance()) {
            // No template, or it failed to build (the store has logged why): nothing was created.
            engine::Log::Error("Scene without GroundDetection");
            return nullptr;
        }
        engine::Log::Info("GroundDetection has been created");
    }
    return Instance()->DefaultGroundConfig;
}

GroundConfigPtr GroundDetection::GetGroundConfig(curbside::GroundType type) {
    GroundDetection* self = Instance();
    if (!self) {
        engine::Log::Error("Scene without GroundDetection");
        // A default-valued config rather than null, and a distinct object on each call.
        return std::make_shared<const GroundConfig>();
    }
    auto it = self->configLookup_.find(type);
    return it != self->configLookup_.end() ? it->second : self->DefaultGroundConfig;
}

IGroundEntity* GroundDetection::GetGroundEntity(engine::GameObject* obj) {
    GroundDetection* self = Instance();
    if (!self) {
        engine::Log::Error("Scene without GroundDetection");
        return nullptr;
    }
    if (!obj)
        return nullptr;
    auto it = self->groundCache_.find(obj->GetInstanceID());
    if (it != self->groundCache_.end())
        return it->second.get();
    IGroundEntity* entity = obj->GetComponent<IGroundEntity>();
    // A null result is stored too, so an object without an entity is searched only once; an entity
    // added to it later is not noticed.
    self->groundCache_.emplace(obj->GetInstanceID(), entity);
    return entity;
}

}  // namespace curbside
