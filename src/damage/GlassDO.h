#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "src/damage/DamageableObject.h"
#include "src/effects/GlassShardsType.h"

namespace curbside {

class CarController;
class VehicleSFX;

// A pane of glass (and, through the lamps, a lens) that breaks when its health runs out: its glass
// material turns to the broken one, or the pane disappears when there is none; shards fly. A restore
// mends it.
class GlassDO : public DamageableObject {
public:
    engine::MaterialPtr BrokenGlassMaterial;       ///< shown once broken; without it the pane is hidden
    engine::Ref<engine::ParticleSystem> ShardsParticles;  ///< kept inactive until the glass breaks
    int GlassMaterialIndex = 0;                           ///< the glass slot among the renderer's materials
    GlassShardsType SoundShardsType = GlassShardsType::None;  ///< which shard sound plays

    ENGINE_FIELDS_WITH_BASE(DamageableObject, BrokenGlassMaterial, ShardsParticles, GlassMaterialIndex,
                            SoundShardsType)

    void InitDamageObject() override;
    void DoDeath() override;
    void RestoreObject() override;

    bool IsBroken() const { return IsDead(); }

protected:
    engine::Ref<engine::Renderer> Renderer;
    std::vector<engine::MaterialPtr> Materials;
    engine::MaterialPtr DefaultGlassMaterial;

private:
    bool HasGlassSlot() const;
    void ShowShards(bool show);

    // The sound of the car the glass sits on, which plays the shards; none off a car.
    engine::Ref<curbside::VehicleSFX> VehicleSFX;
};

}  // namespace curbside
