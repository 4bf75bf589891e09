#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/AssetField.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/math/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {

class MeshRenderer;
class TrailRenderer;

// Base of everything drawn in the scene. Materials are shared assets: the list is read and assigned as
// a whole, and colour changes for one renderer go through its property block. isVisible() says
// whether the renderer was inside some camera's view in the last rendered frame; the culling runs on
// the CPU, so headless runs with the null backend answer the same way.
class Renderer : public Behaviour {
public:
    ~Renderer() override;

    std::vector<MaterialPtr> materials() const { return materials_; }
    void SetMaterials(std::vector<MaterialPtr> materials) { materials_ = std::move(materials); }
    const std::vector<MaterialPtr>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<MaterialPtr> materials) { materials_ = std::move(materials); }
    // The first material (null when the list is empty); setting it replaces the first slot.
    MaterialPtr material() const { return materials_.empty() ? nullptr : materials_.front(); }
    void SetMaterial(MaterialPtr m);
    MaterialPtr sharedMaterial() const { return material(); }
    void SetSharedMaterial(MaterialPtr m) { SetMaterial(std::move(m)); }

    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    bool HasPropertyBlock() const { return !block_.isEmpty(); }
    const MaterialPropertyBlock& propertyBlock() const { return block_; }

    // World-space box around what is drawn.
    virtual Bounds bounds() const;
    // In some camera's view in the last rendered frame (false before the first one, and while
    // disabled or inactive). A frame the null backend does not draw tests only the renderers that
    // have been asked this; the first question is answered from that frame's views at once.
    bool isVisible() const;
    bool visibilityWatched() const { return visibilityWatched_; }

    bool castShadows = true;
    bool receiveShadows = true;

    void Fields(FieldVisitor& v) {
        v("materials", materials_);
        v("castShadows", castShadows);
        v("receiveShadows", receiveShadows);
    }

    void OnEnable() override;
    void OnDisable() override;

    // Render bookkeeping.
    void MarkVisible(std::uint64_t frame) { visibleFrame_ = frame; }
    int registrySlot = -1;
    int trailSlot = -1;    ///< in RenderRegistry::trails()
    int watchedSlot = -1;  ///< in RenderRegistry::watchedRenderers()
    // What this renderer is, found once when it is enabled, so a frame needs no casts.
    MeshRenderer* asMeshRenderer = nullptr;
    TrailRenderer* asTrailRenderer = nullptr;

protected:
    Renderer() = default;
    // Box of the drawn geometry in the renderer's own space; empty (zero size at origin) by default.
    virtual bool LocalBounds(Bounds& out) const {
        (void)out;
        return false;
    }

private:
    std::vector<MaterialPtr> materials_;
    MaterialPropertyBlock block_;
    mutable std::uint64_t visibleFrame_ = 0;
    mutable bool visibilityWatched_ = false;
    bool kindKnown_ = false;
};

}  // namespace engine
