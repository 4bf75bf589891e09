/*
 * Merges the meshes of static renderers into a few larger ones. Combine first walks the roots and
 * appends each accepted mesh, already moved into the parent's space, to the batch for its
 * material, shadow flags and ground cell. It then makes one object per batch and finally switches
 * off the renderers it took.
 */
#include "engine/render/StaticBatcher.h"

#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

namespace {

struct Batch {
    MaterialPtr material;
    bool castShadows = true;
    bool receiveShadows = true;
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<int> tris;
    int members = 0;
};

}  // namespace

StaticBatchStats StaticBatcher::Combine(const std::vector<GameObject*>& roots, Transform* parent, float cellSize) {
    StaticBatchStats stats;
    using Key = std::tuple<const Material*, bool, bool, int, int>;
    // Materials are told apart by address, so two separate but identical ones give separate
    // batches. The shared pointer in the batch keeps the keyed material alive.
    std::map<Key, Batch> batches;
    std::vector<MeshRenderer*> taken;
    const Matrix4x4 toParent = parent ? parent->worldToLocalMatrix() : Matrix4x4::identity();
    for (GameObject* root : roots) {
        if (!root || !root->activeInHierarchy())
            continue;
        for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>()) {
            auto* filter = r->GetComponent<MeshFilter>();
            const MaterialPtr mat = r->sharedMaterial();
            // A batch has one material and no property block, so a renderer that needs more than
            // that stays as it is.
            if (!r->enabled() || !filter || !filter->sharedMesh() || !mat || mat->isTransparent() ||
                r->HasPropertyBlock() || r->sharedMaterials().size() != 1)
                continue;
            const Mesh& mesh = *filter->sharedMesh();
            if (!mesh.isReadable() || mesh.vertexCount() == 0)
                continue;
            const Matrix4x4 m = toParent * r->transform()->localToWorldMatrix();
            // Normals need the inverse transpose to stay perpendicular to the surface under uneven
            // scaling.
            const Matrix4x4 nm = m.inverse().transpose();
            const Vector3 p = r->transform()->position();
            // Cells come from the world position of the object's origin, and cellSize must be
            // above zero. Rounding down matters below zero: with 60 m cells, x = -10 falls in cell
            // -1 and x = 10 in cell 0, where truncation would put both in 0.
            const int cx = static_cast<int>(std::floor(p.x / cellSize));
            const int cz = static_cast<int>(std::floor(p.z / cellSize));
            Batch& b = batches[Key{mat.get(), r->castShadows, r->receiveShadows, cx, cz}];
            b.material = mat;
            b.castShadows = r->castShadows;
            b.receiveShadows = r->receiveShadows;
            // Triangle indices count from the mesh's own first vertex, so they are shifted by the
            // vertices already in the batch: after a 24-vertex mesh, index 0 becomes 24.
            const int base = static_cast<int>(b.v.size());
            const auto& verts = mesh.vertices();
            const auto& norms = mesh.normals();
            const auto& uvs = mesh.uv();
            const auto& cols = mesh.colors();
            for (std::size_t i = 0; i < verts.size(); ++i) {
                b.v.push_back(m.MultiplyPoint3x4(verts[i]));
                // Missing normals, uvs and colours get defaults, which keeps the four vertex
                // arrays equally long.
                b.n.push_back(i < norms.size() ? nm.MultiplyVector(norms[i]).normalized() : Vector3::up());
                b.uv.push_back(i < uvs.size() ? uvs[i] : Vector2(0, 0));
                b.colors.push_back(i < cols.size() ? cols[i] : Color(1, 1, 1, 1));
            }
            for (int t : mesh.triangles()) b.tris.push_back(base + t);
            ++b.members;
            taken.push_back(r);
        }
    }
    for (auto& [key, b] : batches) {
        GameObject* go = GameObject::Create("StaticBatch");
        // The vertices are already in the parent's space, so the new object must keep its identity
        // local transform rather than its world placement.
        if (parent)
            go->transform()->SetParent(parent, false);
        auto mesh = std::make_shared<Mesh>("StaticBatch");
        mesh->SetVertices(b.v);
        mesh->SetNormals(b.n);
        mesh->SetUVs(b.uv);
        mesh->SetColors(b.colors);
        mesh->SetTriangles(b.tris, 0);
        mesh->RecalculateBounds();
        go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(b.material);
        r->castShadows = b.castShadows;
        r->receiveShadows = b.receiveShadows;
        ++stats.batches;
    }
    for (MeshRenderer* r : taken) r->SetEnabled(false);
    stats.renderersMerged = static_cast<int>(taken.size());
    return stats;
}

}  // namespace engine
