/*
 * Keeps a renderer in the RenderRegistry lists while it is enabled, and works out its world box
 * and whether it was seen. OnEnable and OnDisable move it in and out of those lists, using the
 * slot fields it carries. isVisible compares the frame stamped on the renderer, by MarkVisible or
 * by its own first test, with the registry's last completed frame.
 */
#include "engine/render/Renderer.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Frustum.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

Renderer::~Renderer() {
    RenderRegistry::Remove(RenderRegistry::renderers(), registrySlot);
    RenderRegistry::Remove(RenderRegistry::trails(), this, &Renderer::trailSlot);
    RenderRegistry::Remove(RenderRegistry::watchedRenderers(), this, &Renderer::watchedSlot);
}

void Renderer::SetMaterial(MaterialPtr m) {
    if (materials_.empty())
        materials_.push_back(std::move(m));
    else
        materials_[0] = std::move(m);
}

Bounds Renderer::bounds() const {
    Bounds local;
    const Vector3 origin = transform()->position();
    if (!LocalBounds(local))
        return Bounds(origin, Vector3::zero());
    // The eight corners of the local box, through the full transform.
    const Matrix4x4& m = transform()->localToWorldMatrix();
    const Vector3 c = m.MultiplyPoint3x4(local.center);
    const Vector3 e = local.extents();
    // The absolute matrix entries give the half size of the enclosing axis-aligned box without
    // visiting the corners: half extents (1, 1, 1) turned 45 degrees about y give x = 0.707 +
    // 0.707 = 1.414.
    Vector3 ext;
    for (int row = 0; row < 3; ++row)
        ext[row] = std::fabs(m(row, 0)) * e.x + std::fabs(m(row, 1)) * e.y + std::fabs(m(row, 2)) * e.z;
    return Bounds(c, ext * 2.0f);
}

bool Renderer::isVisible() const {
    if (!isLive())
        return false;
    if (!visibilityWatched_) {
        visibilityWatched_ = true;
        RenderRegistry::Add(RenderRegistry::watchedRenderers(), const_cast<Renderer*>(this), &Renderer::watchedSlot);
        const auto& views = RenderRegistry::headlessViews();
        if (!views.empty() && RenderRegistry::lastCompletedFrame() != 0) {
            const bool drawn = asTrailRenderer || (asMeshRenderer && asMeshRenderer->drawnMesh());
            const Bounds b = drawn ? bounds() : Bounds();
            // The mask keeps the shift within 0 to 31.
            const int bit = 1 << (gameObject()->layer() & 31);
            for (const RenderRegistry::View& v : views)
                if (drawn && (v.cullingMask & bit) && v.frustum->Intersects(b)) {
                    visibleFrame_ = RenderRegistry::lastCompletedFrame();
                    break;
                }
        }
    }
    // A stamp of 0 means never seen; without the first test it would equal the registry's 0 before
    // any frame has completed.
    return visibleFrame_ != 0 && visibleFrame_ == RenderRegistry::lastCompletedFrame();
}

void Renderer::OnEnable() {
    // A renderer's kind never changes: found at its first enabling, not at every one (lamps that
    // blink switch theirs on and off many times a second).
    if (!kindKnown_) {
        // The casts cannot move to the constructor: while the base is being constructed the
        // derived part does not exist yet, and both would give null.
        kindKnown_ = true;
        asMeshRenderer = dynamic_cast<MeshRenderer*>(this);
        asTrailRenderer = dynamic_cast<TrailRenderer*>(this);
    }
    RenderRegistry::Add<Renderer>(RenderRegistry::renderers(), this, registrySlot);
    if (asTrailRenderer)
        RenderRegistry::Add(RenderRegistry::trails(), this, &Renderer::trailSlot);
    // OnDisable took a watched renderer off this list, so it has to be put back.
    if (visibilityWatched_)
        RenderRegistry::Add(RenderRegistry::watchedRenderers(), this, &Renderer::watchedSlot);
}
void Renderer::OnDisable() {
    RenderRegistry::Remove(RenderRegistry::renderers(), registrySlot);
    RenderRegistry::Remove(RenderRegistry::trails(), this, &Renderer::trailSlot);
    RenderRegistry::Remove(RenderRegistry::watchedRenderers(), this, &Renderer::watchedSlot);
}

}  // namespace engine
