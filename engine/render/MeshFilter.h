#pragma once
#include "engine/core/AssetField.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Mesh.h"

namespace engine {

// Holds the mesh a MeshRenderer on the same object draws. sharedMesh may be used by many objects;
// mesh() gives this object its own copy the first time it is asked (and from then on sharedMesh is
// that copy too), so deforming one car's body leaves the others alone.
class MeshFilter : public Component {
public:
    const MeshPtr& sharedMesh() const { return mesh_; }
    void SetSharedMesh(MeshPtr mesh);
    const MeshPtr& mesh();
    void SetMesh(MeshPtr mesh) { SetSharedMesh(std::move(mesh)); }
    // Whether mesh() already made this object's own copy.
    bool hasInstance() const { return mesh_ && mesh_ == instance_; }

    // "mesh": a mesh asset name, "meshes/<Generator>" (see MeshAssets).
    void Fields(FieldVisitor& v) { v("mesh", mesh_); }

private:
    MeshPtr mesh_;
    MeshPtr instance_;
};

}  // namespace engine
