// Ray casts against the world.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Long enough for any level, short enough that Bullet's bounds arithmetic stays finite.
constexpr float kMaxRayLength = 1e5f;

PhysicsObjectKind KindOf(const btCollisionObject* o) {
    return static_cast<PhysicsObjectKind>(o->getUserIndex());
}

// Collects hits that pass the layer mask, the trigger rule and the ignored body. With a buffer it
// keeps every hit up to the buffer's size; without, only the nearest.
struct RayCollector : btCollisionWorld::RayResultCallback {
    uint32_t layerMask = 0xFFFFFFFFu;
    bool hitTriggers = true;
    const Rigidbody* ignore = nullptr;
    btVector3 from, to;
    float length = 0.0f;
    std::span<RaycastHit> buffer;
    int count = 0;
    bool nearestOnly = true;
    RaycastHit nearest;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        PhysicsObjectKind k = KindOf(o);
        if (k == PhysicsObjectKind::None)
            return false;
        if (k == PhysicsObjectKind::Body)
            return static_cast<const Rigidbody*>(o->getUserPointer()) != ignore;
        auto* c = static_cast<const Collider*>(o->getUserPointer());
        if (k == PhysicsObjectKind::Trigger && !hitTriggers)
            return false;
        if (ignore && c->attachedRigidbody() == ignore)
            return false;
        return true;  // the layer is checked per hit (a body's colliders may differ)
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_collisionObject;
        Collider* c = nullptr;
        Rigidbody* rb = nullptr;
        if (KindOf(o) == PhysicsObjectKind::Body) {
            rb = static_cast<Rigidbody*>(o->getUserPointer());
            auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            if (child < 0 || child >= compound->getNumChildShapes())
                child = 0;
            if (compound->getNumChildShapes() == 0)
                return m_closestHitFraction;
            c = static_cast<Collider*>(compound->getChildShape(child)->getUserPointer());
        } else {
            c = static_cast<Collider*>(o->getUserPointer());
            rb = c->attachedRigidbody();
        }
        if (!c)
            return m_closestHitFraction;
        int layer = c->placedLayer();
        if (layer < 0 || layer > 31 || (layerMask & (1u << layer)) == 0)
            return m_closestHitFraction;

        RaycastHit hit;
        hit.point = FromBt(from.lerp(to, r.m_hitFraction));
        btVector3 n =
            normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.normal = FromBt(n.safeNormalize());
        hit.distance = r.m_hitFraction * length;
        hit.collider_ = c;
        hit.rigidbody_ = rb;
        m_collisionObject = o;
        if (nearestOnly) {
            if (r.m_hitFraction <= m_closestHitFraction) {
                m_closestHitFraction = r.m_hitFraction;
                nearest = hit;
                count = 1;
            }
            return m_closestHitFraction;
        }
        if (count < static_cast<int>(buffer.size()))
            buffer[static_cast<size_t>(count++)] = hit;
        return 1.0f;  // keep going: we want every hit
    }
};

bool Prepare(RayCollector& rc, Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
             QueryTriggerInteraction triggers, const Rigidbody* ignore, bool defaultHitTriggers) {
    float len = direction.magnitude();
    if (!(len > 1e-12f) || !(maxDistance > 0.0f) || !origin.IsFinite() || !direction.IsFinite())
        return false;
    Vector3 dir = direction / len;
    rc.length = std::min(maxDistance, kMaxRayLength);
    rc.from = ToBt(origin);
    rc.to = ToBt(origin + dir * rc.length);
    rc.layerMask = layerMask;
    rc.hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                     (triggers == QueryTriggerInteraction::UseGlobal && defaultHitTriggers);
    rc.ignore = ignore;
    return true;
}

}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggerInteraction triggers, const Rigidbody* ignore) {
    RayCollector rc;
    // Bullet's default ray test against convex shapes loses decimetres on large boxes (a ground
    // slab); the GJK cast stays exact, which wheel suspension casts depend on.
    rc.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    if (!Prepare(rc, origin, direction, maxDistance, layerMask, triggers, ignore,
                 settings_.queriesHitTriggers))
        return false;
    if (queryBatchDepth_ == 0)
        SyncFromScene();
    impl_->world.rayTest(rc.from, rc.to, rc);
    if (rc.count == 0)
        return false;
    hit = rc.nearest;
    return true;
}

int PhysicsWorld::RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> hits,
                                  float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers,
                                  const Rigidbody* ignore) {
    RayCollector rc;
    // Bullet's default ray test against convex shapes loses decimetres on large boxes (a ground
    // slab); the GJK cast stays exact, which wheel suspension casts depend on.
    rc.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    if (hits.empty())
        return 0;
    if (!Prepare(rc, origin, direction, maxDistance, layerMask, triggers, ignore,
                 settings_.queriesHitTriggers))
        return 0;
    rc.nearestOnly = false;
    rc.buffer = hits;
    if (queryBatchDepth_ == 0)
        SyncFromScene();
    impl_->world.rayTest(rc.from, rc.to, rc);
    return rc.count;
}

}  // namespace engine
