#include "engine/physics/CharacterController.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/FieldCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CharacterController)

namespace {

constexpr int kSlideIterations = 4;
constexpr int kDepenetrateIterations = 4;
constexpr float kTerminalFallSpeed = 50.0f;  // m/s
constexpr float kTiny = 1e-6f;

bool Solid(const btCollisionObject* o) {
    auto kind = static_cast<PhysicsObjectKind>(o->getUserIndex());
    return kind == PhysicsObjectKind::Body || kind == PhysicsObjectKind::StaticCollider;
}

// Nearest solid hit of a swept capsule on the layers it touches. Faces the capsule moves away from
// (or along) are not hits: the capsule may rest against them at the start of a sweep.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, uint32_t mask)
        : ClosestConvexResultCallback(from, to), mask_(mask), dir_((to - from).normalized()) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return Solid(o) && (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask_) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(dir_) > -1e-4f)
            return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    uint32_t mask_;
    btVector3 dir_;
};

// The deepest overlap of the capsule with a solid collider, as the push that ends it.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const btCollisionObject* self, uint32_t mask) : self_(self), mask_(mask) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self_)
            return true;
        return Solid(o) && (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask_) != 0;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        float depth = -cp.getDistance();
        if (depth <= deepest)
            return 0;
        // The normal points from the other object toward the first one.
        btVector3 n = w0->getCollisionObject() == self_ ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        deepest = depth;
        push = FromBt(n) * depth;
        return 0;
    }

    const btCollisionObject* self_;
    uint32_t mask_;
    float deepest = 0.0f;
    Vector3 push;
};

Vector3 Flat(Vector3 v) {
    return {v.x, 0.0f, v.z};
}

}  // namespace

CharacterController::CharacterController() = default;
CharacterController::~CharacterController() = default;

void CharacterController::SetRadius(float r) {
    radius_ = r;
}
void CharacterController::SetHeight(float h) {
    height_ = h;
}

void CharacterController::CheckValues(FieldCheck& check) const {
    check.Above("radius", radius_, 0.0, 100.0, "m");
    check.Above("height", height_, 0.0, 100.0, "m");
    check.Range("center", center_, -100.0, 100.0, "m");
    check.Range("stepOffset", stepOffset_, 0.0, 100.0, "m");
    check.Range("slopeLimit", slopeLimit_, 0.0, 90.0, "degrees");
    check.Range("skinWidth", skinWidth_, 0.0, 1.0, "m");
}

void CharacterController::EnsureShape() const {
    float r = std::max(radius_, 1e-3f);
    float h = std::max(height_, 2.0f * r);
    if (shape_ && r == builtRadius_ && h == builtHeight_)
        return;
    shape_ = std::make_unique<btCapsuleShape>(r, h - 2.0f * r);
    if (!probe_)
        probe_ = std::make_unique<btCollisionObject>();
    probe_->setCollisionShape(shape_.get());
    builtRadius_ = r;
    builtHeight_ = h;
}

float CharacterController::MinWalkableNormalY() const {
    return std::cos(std::clamp(slopeLimit_, 0.0f, 90.0f) * 3.14159265f / 180.0f) - 1e-4f;
}

Vector3 CharacterController::CapsuleCenter() const {
    return transform()->position() + transform()->rotation() * center_;
}

CharacterController::Hit CharacterController::Sweep(Vector3 from, Vector3 to) const {
    Hit h;
    float length = (to - from).magnitude();
    if (length < kTiny)
        return h;
    PhysicsWorld& world = PhysicsWorld::Instance();
    uint32_t mask = world.settings().GetLayerCollisionMask(gameObject()->layer());
    SweepCallback cb(ToBt(from), ToBt(to), mask);
    btTransform a(btQuaternion::getIdentity(), ToBt(from)), b(btQuaternion::getIdentity(), ToBt(to));
    world.impl().world.convexSweepTest(shape_.get(), a, b, cb, 0.0f);
    if (!cb.hasHit())
        return h;
    h.hit = true;
    h.distance = cb.m_closestHitFraction * length;
    h.normal = FromBt(cb.m_hitNormalWorld.safeNormalize());
    h.point = FromBt(cb.m_hitPointWorld);
    return h;
}

Vector3 CharacterController::FaceNormal(const Hit& h) const {
    Vector3 inward = Flat(h.normal);
    if (inward.sqrMagnitude() < kTiny)
        return h.normal;
    inward = inward.normalized() * -0.01f;  // a centimetre past the contact, away from the capsule
    PhysicsWorld& world = PhysicsWorld::Instance();
    uint32_t mask = world.settings().GetLayerCollisionMask(gameObject()->layer());
    RaycastHit ray;
    if (world.Raycast(h.point + inward + Vector3(0, 0.05f, 0), Vector3(0, -1, 0), ray, 0.1f, mask,
                      QueryTriggerInteraction::Ignore) &&
        ray.normal.y > h.normal.y)
        return ray.normal;
    return h.normal;
}

Vector3 CharacterController::Slide(Vector3 pos, Vector3 motion, bool wallsOnly, uint32_t& flags) const {
    const float walkable = MinWalkableNormalY();
    const Vector3 original = motion;
    for (int i = 0; i < kSlideIterations && motion.sqrMagnitude() > kTiny * kTiny; ++i) {
        Hit h = Sweep(pos, pos + motion);
        if (!h.hit) {
            pos += motion;
            break;
        }
        float length = motion.magnitude();
        Vector3 dir = motion / length;
        float travel = std::max(0.0f, h.distance - skinWidth_);
        pos += dir * travel;
        Vector3 n = h.normal;
        if (n.y >= walkable && !wallsOnly)
            flags |= Below;
        else if (n.y < -0.5f)
            flags |= Above;
        else
            flags |= Sides;
        // Sideways, everything met is an upright wall: climbing is the step's job alone, or the
        // rounded foot would ride up any edge whose contact normal happens to look walkable.
        if (wallsOnly) {
            n = Flat(n);
            if (n.sqrMagnitude() < kTiny) {
                break;
            }
            n = n.normalized();
        }
        Vector3 rest = dir * (length - travel);
        motion = rest - n * Vector3::Dot(rest, n);
        // Never slide back against the way the move was meant to go (corners between two walls).
        if (Vector3::Dot(motion, original) <= 0.0f)
            break;
    }
    return pos;
}

Vector3 CharacterController::Depenetrate(Vector3 pos) const {
    PhysicsWorld& world = PhysicsWorld::Instance();
    uint32_t mask = world.settings().GetLayerCollisionMask(gameObject()->layer());
    for (int i = 0; i < kDepenetrateIterations; ++i) {
        probe_->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos)));
        OverlapCallback cb(probe_.get(), mask);
        world.impl().world.contactTest(probe_.get(), cb);
        if (cb.deepest <= 0.25f * skinWidth_)
            break;
        pos += cb.push + cb.push.normalized() * (0.5f * skinWidth_);
    }
    return pos;
}

Vector3 CharacterController::TryMove(Vector3 pos, Vector3 motion, bool stepUp, uint32_t& flags, bool& grounded,
                                     Vector3& groundNormal, bool& steepLanding) const {
    const float walkable = MinWalkableNormalY();
    const Vector3 sideways = Flat(motion);
    const bool hasSideways = sideways.sqrMagnitude() > kTiny * kTiny;

    // 1. Rise by the step height, less under a ceiling.
    float up = 0.0f;
    const float startFoot = pos.y - 0.5f * builtHeight_;
    if (stepUp && isGrounded_ && hasSideways && stepOffset_ > 0.0f) {
        float want = stepOffset_ + skinWidth_;
        Hit h = Sweep(pos, pos + Vector3(0, want, 0));
        up = h.hit ? std::max(0.0f, h.distance - skinWidth_) : want;
        pos.y += up;
    }
    // 2. Sideways along the walls.
    if (hasSideways)
        pos = Slide(pos, sideways, true, flags);
    // 3. A rising move goes up now (sliding under what is above).
    if (motion.y > 0.0f)
        pos = Slide(pos, Vector3(0, motion.y, 0), false, flags);
    // 4. Down: undo the rise, fall, and follow the ground down by a step when it stood on it.
    float fall = std::max(0.0f, -motion.y);
    float snap = isGrounded_ && motion.y <= 0.0f ? stepOffset_ + skinWidth_ : 0.0f;
    float down = up + fall + snap;
    grounded = false;
    steepLanding = false;
    groundNormal = Vector3(0, 1, 0);
    if (down <= 0.0f)
        return pos;
    Hit h = Sweep(pos, pos - Vector3(0, down, 0));
    if (!h.hit) {
        pos.y -= up + fall;  // nothing within a step: it is in the air
        return pos;
    }
    float travel = std::max(0.0f, h.distance - skinWidth_);
    const Vector3 face = FaceNormal(h);
    // Footing higher than a step above where the move began is the top of a wall the rounded foot
    // caught on the way past, not a step.
    const bool withinStep = h.point.y <= startFoot + stepOffset_ + 2.0f * skinWidth_;
    if (face.y >= walkable && withinStep) {
        pos.y -= travel;
        grounded = true;
        groundNormal = face;
        flags |= Below;
        return pos;
    }
    // Too steep to stand on: the rest of the drop slides down the face (the snap is not a fall).
    steepLanding = true;
    if (travel > up + fall) {
        pos.y -= up + fall;
        return pos;
    }
    pos.y -= travel;
    flags |= Sides;
    pos = Slide(pos, Vector3(0, -(up + fall - travel), 0), false, flags);
    return pos;
}

uint32_t CharacterController::Move(Vector3 motion) {
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z))
        motion = Vector3();
    EnsureShape();
    PhysicsWorld& world = PhysicsWorld::Instance();
    PhysicsWorld::QueryBatch batch(world);  // the world stays put for the whole move

    const Vector3 start = CapsuleCenter();
    Vector3 pos = Depenetrate(start);

    uint32_t flags = None;
    bool grounded = false, steep = false;
    Vector3 normal;
    Vector3 end = TryMove(pos, motion, true, flags, grounded, normal, steep);
    if (steep && isGrounded_ && Flat(motion).sqrMagnitude() > kTiny * kTiny) {
        // The step lifted it onto a face too steep to stand on: that face is a wall for walking.
        uint32_t flags2 = None;
        bool grounded2 = false, steep2 = false;
        Vector3 normal2;
        Vector3 end2 = TryMove(pos, motion, false, flags2, grounded2, normal2, steep2);
        end = end2;
        flags = flags2;
        grounded = grounded2;
        normal = normal2;
    }
    isGrounded_ = grounded;
    groundNormal_ = normal;
    collisionFlags_ = flags;
    transform()->SetPosition(transform()->position() + (end - start));
    return flags;
}

bool CharacterController::SimpleMove(Vector3 speed, float dt) {
    if (!(dt > 0.0f))
        return isGrounded_;
    const Vector3 before = transform()->position();
    float g = -PhysicsWorld::Instance().settings().gravity.y;
    fallSpeed_ = std::min(fallSpeed_ + g * dt, kTerminalFallSpeed);
    Vector3 motion = Flat(speed) * dt;
    motion.y = -fallSpeed_ * dt;
    Move(motion);
    if (isGrounded_)
        fallSpeed_ = 0.0f;
    velocity_ = (transform()->position() - before) / dt;
    return isGrounded_;
}

bool CharacterController::SimpleMove(Vector3 speed) {
    return SimpleMove(speed, Time::deltaTime());
}

}  // namespace engine
