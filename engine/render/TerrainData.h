#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/DataError.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

// A height-field terrain with painted layers: the heights, a square weight map per layer (how much of
// each layer is painted at a sample), and what is built from them once for drawing — the surface
// mesh and a material that blends the layers per pixel. The terrain's corner is at its object's
// position and it extends over size.x × size.z along +x and +z.
//
// Terrains are assets, "terrains/<Name>" being content/terrains/<Name>.json (see README: a hand-drawn
// height grid and paint grid, smoothed at load).
class TerrainData {
public:
    static constexpr int kMaxLayers = 4;

    struct Layer {
        std::string name;
        Color color = Color::white();
        float detail = 2.0f;     ///< size of the mottling drawn over the colour (m); 0 = flat
        float contrast = 0.15f;  ///< strength of the mottling (0…1)
    };

    // heights: resolution² fractions 0…1 of size.y, [z * resolution + x]. weights: weightResolution² ×
    // layers.size() values 0…1, [(z * weightResolution + x) * layers.size() + layer]. The caller checks
    // the sizes (FromJson does); a mismatch leaves a flat, single-layer terrain.
    TerrainData(Vector3 size, int resolution, std::vector<float> heights, std::vector<Layer> layers,
                int weightResolution, std::vector<float> weights);

    // Reads a terrain file's JSON; null with every problem in `errors` when it cannot be used.
    static std::shared_ptr<TerrainData> FromJson(const nlohmann::json& json, const std::string& file,
                                                 DataErrors& errors);
    static std::shared_ptr<TerrainData> Load(const std::string& name, DataErrors& errors);
    // Makes Assets::Load<TerrainData> use Load (done at start-up; safe to call again).
    static void Register();

    Vector3 size() const { return size_; }
    int resolution() const { return resolution_; }
    const std::vector<float>& heights() const { return heights_; }
    // Height of the surface above the corner at a local (x, z), metres; outside, the nearest edge's.
    float SampleHeight(float localX, float localZ) const;
    bool Contains(float localX, float localZ) const {
        return localX >= 0.0f && localZ >= 0.0f && localX <= size_.x && localZ <= size_.z;
    }

    int weightResolution() const { return weightResolution_; }
    int layerCount() const { return static_cast<int>(layers_.size()); }
    const std::vector<Layer>& layers() const { return layers_; }
    // Weight of a layer at weight-map sample (x, z); 0 outside the map or for a layer it lacks.
    float Weight(int layer, int x, int z) const;

    // Built once with the data and shared by every object that shows this terrain.
    const MeshPtr& mesh() const { return mesh_; }
    const MaterialPtr& material() const { return material_; }

private:
    void BuildMesh();
    void BuildMaterial();
    float HeightAt(int x, int z) const;  // metres, clamped indices

    Vector3 size_;
    int resolution_ = 0;
    std::vector<float> heights_;
    std::vector<Layer> layers_;
    int weightResolution_ = 0;
    std::vector<float> weights_;
    MeshPtr mesh_;
    MaterialPtr material_;
};

using TerrainDataPtr = std::shared_ptr<TerrainData>;

}  // namespace engine
