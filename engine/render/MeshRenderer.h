#pragma once
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"

namespace engine {

class Mesh;
class MeshFilter;

// Draws the mesh of the MeshFilter on its own object, sub-mesh i with material i (the last material
// covers any extra sub-meshes).
class MeshRenderer : public Renderer {
public:
    // The mesh it would draw now (null without a filter or mesh).
    Mesh* drawnMesh() const;

protected:
    bool LocalBounds(Bounds& out) const override;

private:
    // The filter found on the first draw; looked up again only while there is none.
    mutable Ref<MeshFilter> filter_;
};

}  // namespace engine
