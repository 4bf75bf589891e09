/*
 * Turns a capsule's local radius, full height and axis into a scaled Bullet shape and a volume.
 * BuildShape and Volume share Scaled, so both follow the same scaling rules, and each setter marks
 * the shape dirty.
 */
#include "engine/physics/CapsuleCollider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

namespace {
// Radius scales with the larger of the two cross axes, length with the capsule's own axis.
void Scaled(float radius, float height, int dir, Vector3 s, float& r, float& h) {
    float a[3] = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    float along = a[dir];
    // The modulo picks the other two axes: for dir = 1 they are 2 and 0.
    float across = std::fmax(a[(dir + 1) % 3], a[(dir + 2) % 3]);
    r = std::fabs(radius) * across;
    // The length cannot drop below the two caps. Radius 0.5 and height 2 along Y at scale (2, 1,
    // 1) give r = 1 and h = 2, a sphere.
    h = std::fmax(std::fabs(height) * along, 2.0f * r);
}
}  // namespace

void CapsuleCollider::SetCenter(Vector3 c) {
    center_ = c;
    MarkShapeDirty();
}
void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    MarkShapeDirty();
}
void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    MarkShapeDirty();
}
void CapsuleCollider::SetDirection(int axis) {
    // Scaled indexes an array of three with this value, so anything out of range becomes Y.
    direction_ = axis < 0 || axis > 2 ? Y : axis;
    MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(Vector3 scale, bool onBody, Vector3& offset,
                                                              Quaternion& rotation) {
    (void)onBody;
    offset = Vector3::Scale(center_, scale);
    rotation = Quaternion::identity();
    float r, h;
    Scaled(radius_, height_, direction_, scale, r, h);
    r = std::fmax(r, 1e-3f);
    // Bullet wants the length without caps. Raising r above can make 2r exceed h, hence the floor
    // at 0.
    float cylinder = std::fmax(0.0f, h - 2.0f * r);
    switch (direction_) {
        case X:
            return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case Z:
            return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(r, cylinder);
    }
}

float CapsuleCollider::Volume(Vector3 scale) const {
    float r, h;
    Scaled(radius_, height_, direction_, scale, r, h);
    float cylinder = std::fmax(0.0f, h - 2.0f * r);
    // The cylinder plus two half spheres.
    return Mathf::PI * r * r * cylinder + 4.0f / 3.0f * Mathf::PI * r * r * r;
}

}  // namespace engine
