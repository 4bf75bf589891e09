#pragma once
#include "engine/core/AssetField.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/TerrainData.h"

namespace engine {

// A terrain in the scene: holds its data and shows it through a MeshFilter and MeshRenderer on the
// same object (added when missing), drawing the terrain mesh with its layer-blending material.
// Collision is a TerrainCollider on the same object, filled from data()->heights().
class Terrain : public Component {
public:
    // "terrainData": a terrain asset name ("terrains/OffRoad").
    void Fields(FieldVisitor& v) { v("terrainData", data_); }

    const TerrainDataPtr& data() const { return data_; }
    void SetData(TerrainDataPtr data);
    // The terrain's corner in world space (its object's position).
    Vector3 GetPosition() const;

    void Awake() override;

private:
    void Show();
    TerrainDataPtr data_;
};

}  // namespace engine
