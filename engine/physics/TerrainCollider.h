#pragma once
#include <span>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

// A height field. The terrain's corner is at its object's position and it extends over
// size.x × size.z along +x and +z. heights[z * resolution + x] are fractions 0…1 of size.y on a
// resolution × resolution grid.
class TerrainCollider : public Collider {
public:
    void SetHeights(int resolution, std::span<const float> heights, Vector3 size);
    int resolution() const { return resolution_; }
    Vector3 size() const { return size_; }
    // Height of the surface above the terrain's origin at a local (x, z), metres (bilinear).
    float SampleHeight(float localX, float localZ) const;

    std::unique_ptr<btCollisionShape> BuildShape(Vector3 lossyScale, bool onBody, Vector3& localOffset,
                                                 Quaternion& localRotation) override;
    float Volume(Vector3 lossyScale) const override;

private:
    int resolution_ = 0;
    Vector3 size_{1, 1, 1};
    std::vector<float> heights_;        // fractions of size.y, as set
    std::vector<float> bulletHeights_;  // metres, read by the live shape
};

}  // namespace engine
