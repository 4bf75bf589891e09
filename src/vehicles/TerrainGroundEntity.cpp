#include "src/vehicles/TerrainGroundEntity.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Terrain.h"
#include "src/foundation/GroundDetection.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(TerrainGroundEntity)

void TerrainGroundEntity::Awake() {
    // 1. The layer table, first row of a layer winning.
    hasRow_.fill(false);
    for (const TerrainGroundConfig& row : GroundConfigs) {
        if (hasRow_[row.TextureIndex]) {
            engine::Log::Error("[TerrainGroundDetection.GroundConfigs] The value [{0}] is already in the dictionary",
                               static_cast<int>(row.TextureIndex));
            continue;
        }
        hasRow_[row.TextureIndex] = true;
        lookup_[row.TextureIndex] = row.GroundType;
    }
    // 2. The terrain on this object and its corner. There is no editor to precompute the grid ahead,
    // so it is made here, once per terrain object.
    terrain_ = GetComponent<engine::Terrain>();
    if (!terrain_) {
        engine::Log::Error("[{0}] TerrainGroundEntity without a Terrain on its object", gameObject()->name());
        return;
    }
    TerrainPos = terrain_->GetPosition();
    if (terrain_->data() && DominateTextures.empty())
        CacheDominantTextures();
    else if (terrain_->data())
        width_ = terrain_->data()->weightResolution();
}

std::uint8_t TerrainGroundEntity::DominantLayer(const float* weights, int count) {
    int best = 0;
    for (int i = 1; i < count; ++i)
        if (weights[i] > weights[best])
            best = i;
    return static_cast<std::uint8_t>(best);
}

void TerrainGroundEntity::CacheDominantTextures() {
    const engine::Terrain* terrain = terrain_ ? terrain_ : GetComponent<engine::Terrain>();
    const engine::TerrainData* data = terrain ? terrain->data().get() : nullptr;
    if (!data)
        return;
    // 1. Cell sizes.
    const int w = data->weightResolution(), h = data->weightResolution();
    StepX = data->size().x / static_cast<float>(w);
    StepZ = data->size().z / static_cast<float>(h);
    // 2. The dominant layer of every sample, at x × width + z.
    const int layers = data->layerCount();
    DominateTextures.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    float weights[engine::TerrainData::kMaxLayers];
    for (int x = 0; x < w; ++x)
        for (int z = 0; z < h; ++z) {
            for (int l = 0; l < layers; ++l) weights[l] = data->Weight(l, x, z);
            DominateTextures[static_cast<std::size_t>(x) * static_cast<std::size_t>(w) + static_cast<std::size_t>(z)] =
                DominantLayer(weights, layers);
        }
    width_ = w;
    // 3.
    engine::Log::Info("Dominant textures cached");
}

curbside::GroundType TerrainGroundEntity::GroundTypeAt(engine::Vector3 position) const {
    if (width_ <= 0 || !(StepX > 0.0f) || !(StepZ > 0.0f))
        return DefaultType;
    // 1. The cell. Points west or south of the corner are outside: rounding them toward zero would
    // put the first row's surface a whole cell beyond the terrain's edge.
    const float fx = (position.x - TerrainPos.x) / StepX;
    const float fz = (position.z - TerrainPos.z) / StepZ;
    if (!(fx >= 0.0f && fz >= 0.0f && fx < static_cast<float>(width_) && fz < static_cast<float>(width_)))
        return DefaultType;
    const std::size_t index = static_cast<std::size_t>(fx) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(fz);
    if (index >= DominateTextures.size())
        return DefaultType;
    // 2.–3. Its layer and that layer's surface.
    const std::uint8_t layer = DominateTextures[index];
    return hasRow_[layer] ? lookup_[layer] : DefaultType;
}

GroundConfigPtr TerrainGroundEntity::GetGroundConfig(engine::Vector3 position) {
    // 4.
    return GroundDetection::GetGroundConfig(GroundTypeAt(position));
}

}  // namespace curbside
