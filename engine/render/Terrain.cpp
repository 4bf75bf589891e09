/*
 * Puts a terrain's mesh and material on the MeshFilter and MeshRenderer of its own object. Awake,
 * for data already held, and SetData, for data given later, both end in Show.
 */
#include "engine/render/Terrain.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void Terrain::SetData(TerrainDataPtr data) {
    data_ = std::move(data);
    Show();
}

Vector3 Terrain::GetPosition() const {
    return transform()->position();
}

void Terrain::Awake() {
    Show();
}

void Terrain::Show() {
    // Without data nothing is touched, so setting null leaves the previous terrain on display.
    if (!data_)
        return;
    auto* filter = GetComponent<MeshFilter>();
    if (!filter)
        filter = gameObject()->AddComponent<MeshFilter>();
    filter->SetSharedMesh(data_->mesh());
    auto* renderer = GetComponent<MeshRenderer>();
    if (!renderer) {
        // Only a renderer added here gets this setting; an existing one keeps its own.
        renderer = gameObject()->AddComponent<MeshRenderer>();
        // Hills shade the valley; the terrain also takes the shadows of what stands on it.
        renderer->castShadows = true;
    }
    renderer->SetSharedMaterials({data_->material()});
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::Terrain)
