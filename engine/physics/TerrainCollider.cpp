/*
 * Keeps a square grid of height fractions and serves it two ways: SampleHeight interpolates it
 * directly in unscaled local space, while BuildShape writes scaled metres into a second buffer for
 * Bullet. SetHeights feeds both and marks the shape dirty. A resolution_ of 0 means no terrain,
 * giving height 0 and no shape.
 */
#include "engine/physics/TerrainCollider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

void TerrainCollider::SetHeights(int resolution, std::span<const float> heights, Vector3 size) {
    // Too few samples empty the terrain instead of leaving the old grid; surplus ones are ignored.
    if (resolution < 2 ||
        heights.size() < static_cast<size_t>(resolution) * static_cast<size_t>(resolution)) {
        resolution_ = 0;
        heights_.clear();
    } else {
        resolution_ = resolution;
        heights_.assign(heights.begin(), heights.begin() + static_cast<long>(resolution) * resolution);
    }
    size_ = size;
    MarkShapeDirty();
}

float TerrainCollider::SampleHeight(float x, float z) const {
    if (resolution_ < 2)
        return 0.0f;
    float cells = static_cast<float>(resolution_ - 1);
    float fx = Mathf::Clamp(size_.x != 0 ? x / size_.x : 0.0f, 0.0f, 1.0f) * cells;
    float fz = Mathf::Clamp(size_.z != 0 ? z / size_.z : 0.0f, 0.0f, 1.0f) * cells;
    // Stopping at the last cell keeps x0 + 1 inside the grid: with resolution 5, the far edge has
    // fx = 4, x0 = 3 and tx = 1.
    int x0 = std::min(static_cast<int>(fx), resolution_ - 2);
    int z0 = std::min(static_cast<int>(fz), resolution_ - 2);
    float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    auto h = [this](int ix, int iz) { return heights_[static_cast<size_t>(iz * resolution_ + ix)]; };
    float a = Mathf::LerpUnclamped(h(x0, z0), h(x0 + 1, z0), tx);
    float b = Mathf::LerpUnclamped(h(x0, z0 + 1), h(x0 + 1, z0 + 1), tx);
    return Mathf::LerpUnclamped(a, b, tz) * size_.y;
}

std::unique_ptr<btCollisionShape> TerrainCollider::BuildShape(Vector3 scale, bool onBody, Vector3& offset,
                                                              Quaternion& rotation) {
    rotation = Quaternion::identity();
    offset = Vector3::zero();
    // A height field only makes sense as static ground.
    if (onBody || resolution_ < 2)
        return nullptr;
    // Bullet keeps a pointer to this buffer, not a copy, so it must outlive the shape and stay
    // unresized while in use.
    bulletHeights_.resize(heights_.size());
    // The range also sets the vertical offset: heights from 2 to 10 m put the field's centre at 6.
    float lo = 1e30f, hi = -1e30f;
    for (size_t i = 0; i < heights_.size(); ++i) {
        bulletHeights_[i] = heights_[i] * size_.y * scale.y;
        lo = std::min(lo, bulletHeights_[i]);
        hi = std::max(hi, bulletHeights_[i]);
    }
    // Level ground still needs a range above zero.
    if (hi - lo < 1e-4f)
        hi = lo + 1e-4f;
    auto shape = std::make_unique<btHeightfieldTerrainShape>(resolution_, resolution_, bulletHeights_.data(),
                                                             1.0f, lo, hi, 1, PHY_FLOAT, false);
    float cells = static_cast<float>(resolution_ - 1);
    // Heights are already in metres, so only x and z are scaled, from unit grid spacing to cell
    // size.
    shape->setLocalScaling(btVector3(size_.x * scale.x / cells, 1.0f, size_.z * scale.z / cells));
    // Bullet centres the field on its origin; ours starts at the object's corner.
    offset = Vector3(size_.x * scale.x * 0.5f, (lo + hi) * 0.5f, size_.z * scale.z * 0.5f);
    return shape;
}

float TerrainCollider::Volume(Vector3 scale) const {
    // This is the volume of the full bounding box, not of the ground beneath the surface.
    return std::fabs(size_.x * scale.x * size_.y * scale.y * size_.z * scale.z);
}

}  // namespace engine
