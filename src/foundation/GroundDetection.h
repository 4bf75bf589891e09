#pragma once
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "src/foundation/GroundConfig.h"
#include "src/foundation/GroundType.h"
#include "src/foundation/IGroundEntity.h"
#include "src/foundation/Singleton.h"

namespace engine {
class GameObject;
}

namespace curbside {

// The scene's ground registry: one config per surface type, and for every ground object a wheel has
// touched, the entity describing it (or none). Wheels ask it every physics step, so an object is
// searched for its entity only once and answered from the cache after that.
class GroundDetection : public Singleton<GroundDetection> {
public:
    curbside::GroundType DefaultGroundType = curbside::GroundType::Asphalt;  ///< type of the default config
    std::vector<GroundConfig> Configs;  ///< one per surface; the first of a type wins

    ENGINE_FIELDS_WITH_BASE(Singleton<GroundDetection>, DefaultGroundType, Configs)

    // The config of DefaultGroundType, set at creation; null when that type has no config.
    GroundConfigPtr DefaultGroundConfig;

    // The default config; creates the registry from the resource template when the scene has none.
    static GroundConfigPtr GetDefaultGroundConfig();
    // The config of a type, or the default config when the type has none.
    static GroundConfigPtr GetGroundConfig(curbside::GroundType type);
    // The entity on the object itself (not its parents), or null.
    static IGroundEntity* GetGroundEntity(engine::GameObject* obj);

protected:
    void InitSingleton() override;

private:
    // Keyed by instance id rather than address: a destroyed object's memory may be reused by another.
    std::unordered_map<int, engine::Ref<IGroundEntity>> groundCache_;
    std::unordered_map<curbside::GroundType, GroundConfigPtr> configLookup_;
};

}  // namespace curbside
