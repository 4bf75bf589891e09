/*
 * Builds a Bullet sphere from a local centre and radius under the object's scale; the setters only
 * store values and mark the shape dirty, leaving BuildShape to read them.
 */
#include "engine/physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

namespace {
float MaxAbs(Vector3 s) {
    return std::fmax(std::fabs(s.x), std::fmax(std::fabs(s.y), std::fabs(s.z)));
}
}  // namespace

void SphereCollider::SetCenter(Vector3 c) {
    center_ = c;
    MarkShapeDirty();
}

void SphereCollider::SetRadius(float r) {
    radius_ = r;
    MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(Vector3 scale, bool onBody, Vector3& offset,
                                                             Quaternion& rotation) {
    (void)onBody;
    offset = Vector3::Scale(center_, scale);
    rotation = Quaternion::identity();
    // Signs are dropped and the radius is kept at 1e-3 or more: 0.5 under scale (1, -3, 2) gives
    // 1.5.
    float r = std::fmax(1e-3f, std::fabs(radius_) * MaxAbs(scale));
    return std::make_unique<btSphereShape>(r);
}

float SphereCollider::Volume(Vector3 scale) const {
    // Without BuildShape's minimum, a zero radius or scale gives zero volume.
    float r = std::fabs(radius_) * MaxAbs(scale);
    return 4.0f / 3.0f * Mathf::PI * r * r * r;
}

}  // namespace engine
