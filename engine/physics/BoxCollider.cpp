#include "engine/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "engine/core/FieldCheck.h"
#include "engine/physics/BulletConvert.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BoxCollider)

namespace {
Vector3 AbsScale(Vector3 v, Vector3 s) {
    return {std::fabs(v.x * s.x), std::fabs(v.y * s.y), std::fabs(v.z * s.z)};
}
}  // namespace

void BoxCollider::SetCenter(Vector3 c) {
    center_ = c;
    MarkShapeDirty();
}

void BoxCollider::CheckValues(FieldCheck& check) const {
    Collider::CheckValues(check);
    // A flat box (one axis 0) is a fine floor; a negative one has no inside, a huge one overflows.
    check.Range("size", size_, 0.0, 1e4, "m");
    check.Range("center", center_, -1e4, 1e4, "m");
}

void BoxCollider::SetSize(Vector3 s) {
    size_ = s;
    MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(Vector3 scale, bool onBody, Vector3& offset,
                                                          Quaternion& rotation) {
    (void)onBody;
    offset = Vector3::Scale(center_, scale);
    rotation = Quaternion::identity();
    Vector3 half = AbsScale(size_, scale) * 0.5f;
    // Bullet keeps its margin inside the box; a zero-thickness box still needs a little room.
    half = Vector3::Max(half, Vector3::one() * 1e-3f);
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    float m = std::fmin(0.04f, 0.2f * std::fmin(half.x, std::fmin(half.y, half.z)));
    shape->setMargin(m);
    return shape;
}

float BoxCollider::Volume(Vector3 scale) const {
    Vector3 s = AbsScale(size_, scale);
    return s.x * s.y * s.z;
}

}  // namespace engine
