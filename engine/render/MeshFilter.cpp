/*
 * Makes a private copy of the shared mesh on first request, and a fresh one after a different mesh
 * has been set.
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

void MeshFilter::SetSharedMesh(MeshPtr mesh) {
    mesh_ = std::move(mesh);
}

const MeshPtr& MeshFilter::mesh() {
    if (mesh_ && mesh_ != instance_) {
        instance_ = std::make_shared<Mesh>(*mesh_);
        instance_->SetName(mesh_->name() + " (Instance)");
        mesh_ = instance_;
    }
    return mesh_;
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::MeshFilter)
