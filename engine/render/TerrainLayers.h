#pragma once
#include <array>
#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Texture2D.h"

namespace engine {

// What a terrain material adds to a plain one: the painted layers, blended per pixel by the weight
// ("splat") texture. Channel i of the splat is the weight of layer i; the mesh's uv (0…1 over the
// terrain) reads it. A material that carries these is drawn with the terrain program, not the lit one.
struct TerrainLayers {
    static constexpr int kMaxLayers = 4;

    TexturePtr splat;                       ///< RGBA weights of layers 0…3, row 0 at the terrain's z = 0
    int count = 0;                          ///< layers in use, 1…4
    std::array<Color, kMaxLayers> colors;   ///< base colour of each layer
    std::array<float, kMaxLayers> detail{};  ///< size of each layer's mottling (m); 0 = flat colour
    std::array<float, kMaxLayers> contrast{};  ///< how strongly the mottling lightens and darkens (0…1)
};

using TerrainLayersPtr = std::shared_ptr<const TerrainLayers>;

}  // namespace engine
