/*
 * Resolves the mesh to draw through a cached MeshFilter and takes the renderer's local bounds from
 * that same mesh.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"

namespace engine {

Mesh* MeshRenderer::drawnMesh() const {
    const MeshFilter* f = filter_.get();
    if (!f) {
        f = GetComponent<MeshFilter>();
        filter_ = const_cast<MeshFilter*>(f);
    }
    // Only the filter is cached; the mesh is asked of it on each call.
    return f ? f->sharedMesh().get() : nullptr;
}

bool MeshRenderer::LocalBounds(Bounds& out) const {
    const Mesh* m = drawnMesh();
    if (!m)
        return false;
    out = m->bounds();
    return true;
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::MeshRenderer)
