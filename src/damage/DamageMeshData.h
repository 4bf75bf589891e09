#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "src/damage/MeshDeformer.h"

namespace curbside {

// One deformable mesh of a vehicle: its start shape, its dented working copy, and where it goes.
struct DamageMeshData {
    engine::Ref<engine::Transform> Owner;        ///< the mesh's scene object
    engine::Ref<engine::MeshCollider> Collider;  ///< collider whose collision mesh follows the dent, or none
    bool Damaged = false;                        ///< Verts changed since the last upload
    std::vector<engine::Vector3> InitialVerts;   ///< mesh-local start positions; never changed
    std::vector<engine::Vector3> Verts;          ///< mesh-local current positions, the working copy
    engine::MeshPtr Mesh;                        ///< the per-vehicle instance that is drawn and uploaded
    std::vector<int> Triangles;                  ///< index triples, read once for the collider rebuilds
    // Run boxes, triangle adjacency and normals for Verts; told of every change made to Verts other
    // than through it.
    MeshDeformer Deformer;
};

}  // namespace curbside
