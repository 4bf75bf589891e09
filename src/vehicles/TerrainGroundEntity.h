#pragma once
#include <cstdint>
#include <array>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/math/Vector3.h"
#include "src/foundation/GroundType.h"
#include "src/foundation/IGroundEntity.h"
#include "src/vehicles/TerrainGroundConfig.h"

namespace engine {
class Terrain;
}

namespace curbside {

// The ground entity of a terrain: a wheel on it grips by the layer painted most strongly under its
// contact point. That layer is read from a byte grid made once from the terrain's weight map
// (CacheDominantTextures, run at creation when the grid is not already there), so a wheel's query
// costs two divisions and one array read.
class TerrainGroundEntity : public IGroundEntity {
public:
    curbside::GroundType DefaultType = curbside::GroundType::Asphalt;  ///< layers without a row, and off the grid
    std::vector<TerrainGroundConfig> GroundConfigs;                    ///< layer → surface; the first row of a layer wins

    ENGINE_FIELDS(DefaultType, GroundConfigs)

    // The precomputed grid: for each weight-map sample, the index of its dominant layer, stored at
    // x × width + z. Empty until cached.
    std::vector<std::uint8_t> DominateTextures;
    float StepX = 0.0f;  ///< grid cell along world x (m)
    float StepZ = 0.0f;  ///< grid cell along world z (m)
    engine::Vector3 TerrainPos;  ///< the terrain's corner at creation (grid origin), world (m)

    void Awake() override;
    GroundConfigPtr GetGroundConfig(engine::Vector3 position) override;

    // Fills DominateTextures, StepX and StepZ from the terrain on this object and logs
    // "Dominant textures cached". Without a terrain (or its data) the grid stays empty.
    void CacheDominantTextures();
    // The ground type at a world position: DefaultType off the grid or for a layer without a row.
    curbside::GroundType GroundTypeAt(engine::Vector3 position) const;

    // The dominant layer of one sample: the largest weight, the first on a tie, 0 when all are 0.
    static std::uint8_t DominantLayer(const float* weights, int count);

private:
    engine::Terrain* terrain_ = nullptr;
    int width_ = 0;  // samples per side of the weight map the grid was made from
    // Layer → surface, indexed by the layer byte itself: one read per wheel query, no hashing.
    std::array<curbside::GroundType, 256> lookup_{};
    std::array<bool, 256> hasRow_{};
};

}  // namespace curbside
