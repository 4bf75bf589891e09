/*
 * Swaps a pane between whole and broken by changing one material slot, or by hiding the renderer
 * when no swap is possible. InitDamageObject caches the renderer, its materials and the whole
 * glass material; DoDeath and RestoreObject then edit that cached list and hand it back to the
 * renderer. Shards and their sound go with the break.
 */
#include "src/damage/GlassDO.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "src/effects/VehicleSFX.h"
#include "src/vehicles/CarController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(GlassDO)

void GlassDO::InitDamageObject() {
    // A second run after a break would store the broken material as DefaultGlassMaterial.
    if (isInited_)
        return;
    isInited_ = true;
    initHealth_ = Health;
    healthPercent_ = 1.0f;

    ShowShards(false);
    Renderer = GetComponent<engine::Renderer>();
    if (CarController* car = GetComponentInParent<CarController>())
        VehicleSFX = car->VehicleSFX();
    if (Renderer) {
        Materials = Renderer->materials();
        // HasGlassSlot reads Materials, so the list has to be filled first.
        if (HasGlassSlot())
            DefaultGlassMaterial = Materials[static_cast<std::size_t>(GlassMaterialIndex)];
        else if (BrokenGlassMaterial)
            engine::Log::Error("[{0}] GlassDO: GlassMaterialIndex {1} is not among the renderer's {2} materials; "
                               "the pane is hidden when it breaks",
                               gameObject()->name(), GlassMaterialIndex, Materials.size());
    }
}

bool GlassDO::HasGlassSlot() const {
    // The sign is tested before the cast, since -1 would become a huge unsigned index. An empty
    // list has no valid slot.
    return GlassMaterialIndex >= 0 && static_cast<std::size_t>(GlassMaterialIndex) < Materials.size();
}

void GlassDO::ShowShards(bool show) {
    engine::ParticleSystem* shards = ShardsParticles.get();
    if (!shards)
        return;
    shards->gameObject()->SetActive(show);
    if (show)
        shards->Play();
}

void GlassDO::DoDeath() {
    if (Renderer) {
        // RestoreObject tests the same condition, so it undoes whichever change was made here,
        // swap or hiding.
        if (BrokenGlassMaterial && HasGlassSlot()) {
            Materials[static_cast<std::size_t>(GlassMaterialIndex)] = BrokenGlassMaterial;
            Renderer->SetMaterials(Materials);
        } else {
            Renderer->SetEnabled(false);
        }
    }
    ShowShards(true);
    if (curbside::VehicleSFX* sfx = VehicleSFX.get())
        sfx->PlayGlassShards(SoundShardsType, transform()->position());
}

void GlassDO::RestoreObject() {
    DamageableObject::RestoreObject();
    if (Renderer) {
        if (BrokenGlassMaterial && HasGlassSlot()) {
            // Only the glass slot is put back; the other entries stay as cached.
            Materials[static_cast<std::size_t>(GlassMaterialIndex)] = DefaultGlassMaterial;
            Renderer->SetMaterials(Materials);
        } else {
            Renderer->SetEnabled(true);
        }
    }
    ShowShards(false);
}

}  // namespace curbside
