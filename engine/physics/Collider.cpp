/*
 * Keeps a collider's registration, surface settings and world-space queries in step with the
 * physics world. Awake registers it, and OnDestroy or the destructor takes it out. In between,
 * setters write to the live Bullet object, flag the owning body or bump the structure stamp. The
 * queries use the cached owner and placement while the collider is live, and the transform tree
 * otherwise.
 */
#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>
#include <fmt/format.h>

#include "engine/core/FieldCheck.h"
#include "engine/core/StructureStamp.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SceneAccess.h"

namespace engine {

namespace ps = physics_scene;

Collider::Collider() = default;

Collider::~Collider() {
    PhysicsWorld::Instance().Unregister(this);
}

void Collider::Awake() {
    PhysicsWorld::Instance().Register(this);
}

void Collider::OnDestroy() {
    PhysicsWorld::Instance().Unregister(this);
}

// Whether a collider takes part, and as what, shapes what the physics world derives from the tree.
void Collider::SetEnabled(bool e) {
    // Only a real change bumps the stamp, so setting the same value again invalidates nothing.
    if (e != enabled_)
        StructureStamp::Bump();
    enabled_ = e;
}

void Collider::SetIsTrigger(bool t) {
    if (t != isTrigger_)
        StructureStamp::Bump();
    isTrigger_ = t;
}

void Collider::SetFriction(float f) {
    friction_ = f < 0.0f ? 0.0f : f;
    // A collider held in a body's compound may have no object of its own, so its owner is flagged
    // as well.
    if (object_)
        object_->setFriction(friction_);
    if (owner_)
        owner_->shapeDirty_ = true;
}

void Collider::SetBounciness(float b) {
    bounciness_ = b < 0.0f ? 0.0f : (b > 1.0f ? 1.0f : b);
    if (object_)
        object_->setRestitution(bounciness_);
    if (owner_)
        owner_->shapeDirty_ = true;
}

void Collider::MarkShapeDirty() {
    StructureStamp::Bump();
    shapeDirty_ = true;
}

Rigidbody* Collider::attachedRigidbody() const {
    // While live, a null owner_ is a valid answer: the collider is static.
    if (live_)
        return owner_;
    return ps::FindOwnerBody(this);
}

Bounds Collider::bounds() const {
    Bounds b;
    // With no live shape to measure, only the centre is filled in, from the object's position.
    if (!live_ || !shape_) {
        Vector3 p;
        Quaternion q;
        ps::GetWorldPose(this, p, q);
        b.center = p;
        return b;
    }
    btTransform t;
    if (object_) {
        t = object_->getWorldTransform();
    } else {
        Vector3 bp;
        Quaternion bq;
        ps::GetWorldPose(owner_, bp, bq);
        // Chains body pose, placement on the body and shape offset. Unrotated, a body at (10,0,0),
        // a placement of (0,1,0) and an offset of (0,0.5,0) give (10,1.5,0).
        t = ToBt(bp + bq * (placedPosition_ + placedRotation_ * shapeOffset_),
                 bq * placedRotation_ * shapeRotation_);
    }
    btVector3 mn, mx;
    shape_->getAabb(t, mn, mx);
    // Bullet pads bounds by the collision margin; report the shape itself.
    float margin = shape_->getMargin();
    b.SetMinMax(FromBt(mn) + Vector3::one() * margin, FromBt(mx) - Vector3::one() * margin);
    return b;
}

void Collider::CheckValues(FieldCheck& check) const {
    check.Range("friction", friction_, 0.0, 100.0);
    check.Range("bounciness", bounciness_, 0.0, 1.0);
    // A mirrored shape turns inside out in the physics: nothing stands on it.
    const Vector3 s = transform()->lossyScale();
    // One negative axis is enough to fail; a zero scale passes this test.
    if (s.x < 0 || s.y < 0 || s.z < 0)
        check.Fail("", fmt::format("a collider under a negative scale [{}, {}, {}] has no inside; mirror the "
                                   "model, not the collider's object",
                                   s.x, s.y, s.z));
}

}  // namespace engine
