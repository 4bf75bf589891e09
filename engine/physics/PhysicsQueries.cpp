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

// Collects hits that pass the layer mask, the trigger rule and the ignored body. With a buffer it
// keeps every hit up to the buffer's size; without, only the nearest.
struct RayCollector : btCollisionWorld::RayResultCallback {
    uint32_t layerMask = 0xFFFFFFFFu;
    bool hitTriggers = true;
    const Rigidbody* ignore = nullptr;
    bool staticOnly = false;  // colliders of no body only: bodies are passed over unopened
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
        if (staticOnly)
            return k == PhysicsObjectKind::StaticCollider &&
                   !static_cast<const Collider*>(o->getUserPointer())->attachedRigidbody();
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

// A ray against a plain box object (a static slab, a trigger volume), met exactly with the slab
// test in the box's own frame. Bullet meets boxes with an iterative convex cast whose tolerance
// grows with the box: on a ground slab a few kilometres wide a short suspension cast missed the
// top face outright at some spots, and the wheels dropped their contact every few steps. Returns
// false when the ray starts inside the box; Bullet's own answer stands there.
bool RayBoxExact(const btCollisionObject* o, const btBoxShape& box, const btVector3& from,
                 const btVector3& to, RayCollector& rc) {
    const btTransform& pose = o->getWorldTransform();
    const btTransform inv = pose.inverse();
    const btVector3 lf = inv * from, lt = inv * to;
    const btVector3 half = box.getHalfExtentsWithMargin();
    double enter = -1e300, exit = 1e300;
    int axis = -1;
    double side = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double a = lf[i], d = static_cast<double>(lt[i]) - a, h = half[i];
        if (std::fabs(d) < 1e-12) {
            if (a < -h || a > h)
                return true;  // parallel to this slab and outside it: a miss
            continue;
        }
        double t0 = (-h - a) / d, t1 = (h - a) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = d > 0.0 ? -1.0 : 1.0;
        }
        exit = std::min(exit, t1);
    }
    if (axis < 0 || enter < 0.0)
        return exit < 0.0;  // inside (or behind, which is a miss)
    if (enter > exit || enter > 1.0)
        return true;
    const btScalar fraction = static_cast<btScalar>(enter);
    if (fraction >= rc.m_closestHitFraction)
        return true;
    btVector3 local(0, 0, 0);
    local[axis] = static_cast<btScalar>(side);
    btCollisionWorld::LocalRayResult r(o, nullptr, pose.getBasis() * local, fraction);
    rc.addSingleResult(r, true);
    return true;
}

// Walks the broadphase the way Bullet's own ray test does, with plain boxes met exactly.
struct RayWalk : btBroadphaseRayCallback {
    RayCollector& rc;
    btTransform fromPose, toPose;

    explicit RayWalk(RayCollector& c) : rc(c) {
        fromPose.setIdentity();
        fromPose.setOrigin(rc.from);
        toPose.setIdentity();
        toPose.setOrigin(rc.to);
        btVector3 dir = (rc.to - rc.from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = dir.dot(rc.to - rc.from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (rc.m_closestHitFraction == btScalar(0.0))
            return false;  // nothing can be nearer
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!rc.needsCollision(o->getBroadphaseHandle()))
            return true;
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE &&
            RayBoxExact(o, *static_cast<const btBoxShape*>(shape), rc.from, rc.to, rc))
            return true;
        btCollisionWorld::rayTestSingle(fromPose, toPose, o, shape, o->getWorldTransform(), rc);
        return true;
    }
};

void RayTest(btCollisionWorld& world, RayCollector& rc) {
    RayWalk walk(rc);
    world.getBroadphase()->rayTest(rc.from, rc.to, walk);
}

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
    // For convex shapes other than plain boxes (met exactly, see RayBoxExact) the GJK cast stays
    // much closer than Bullet's default one, which wheel suspension casts depend on.
    rc.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    if (!Prepare(rc, origin, direction, maxDistance, layerMask, triggers, ignore,
                 settings_.queriesHitTriggers))
        return false;
    if (queryBatchDepth_ == 0)
        SyncFromScene();
    RayTest(impl_->world, rc);
    if (rc.count == 0)
        return false;
    hit = rc.nearest;
    return true;
}

bool PhysicsWorld::RaycastStatic(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                                 uint32_t layerMask) {
    RayCollector rc;
    rc.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    if (!Prepare(rc, origin, direction, maxDistance, layerMask, QueryTriggerInteraction::Ignore, nullptr,
                 false))
        return false;
    rc.staticOnly = true;
    // Only colliders of no body are met: while those stand as the last sync left them, bodies that
    // moved since need not be brought over for this ray.
    if (queryBatchDepth_ == 0 && !impl_->StaticCollidersInSync())
        SyncFromScene();
    RayTest(impl_->world, rc);
    if (rc.count == 0)
        return false;
    hit = rc.nearest;
    return true;
}

int PhysicsWorld::RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> hits,
                                  float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers,
                                  const Rigidbody* ignore) {
    RayCollector rc;
    // For convex shapes other than plain boxes (met exactly, see RayBoxExact) the GJK cast stays
    // much closer than Bullet's default one, which wheel suspension casts depend on.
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
    RayTest(impl_->world, rc);
    return rc.count;
}

namespace {

// The broadphase leaves whose boxes meet `box`, in the order Bullet's ray walk meets them: the
// moving set before the static one, each depth first with the second child before the first.
struct LeafCollector : btDbvt::ICollide {
    const btDbvtNode** leaves;
    size_t capacity, count = 0;
    bool overflow = false;
    LeafCollector(const btDbvtNode** buffer, size_t size) : leaves(buffer), capacity(size) {}
    void Process(const btDbvtNode* leaf) override {
        if (count < capacity)
            leaves[count++] = leaf;
        else
            overflow = true;
    }
};

}  // namespace

void PhysicsWorld::RaycastNearby(std::span<const NearbyRay> rays, std::span<RaycastHit> hits,
                                 std::span<bool> got, QueryTriggerInteraction triggers, const Rigidbody* ignore) {
    constexpr size_t kRays = 16, kLeaves = 64;
    const size_t n = std::min({rays.size(), hits.size(), got.size()});
    for (size_t first = 0; first < n; first += kRays) {
        const size_t count = std::min(n - first, kRays);
        RayCollector rc[kRays];
        bool live[kRays];
        btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
        bool any = false;
        for (size_t i = 0; i < count; ++i) {
            const NearbyRay& ray = rays[first + i];
            rc[i].m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            live[i] = Prepare(rc[i], ray.origin, ray.direction, ray.maxDistance, ray.layerMask, triggers, ignore,
                              settings_.queriesHitTriggers);
            got[first + i] = false;
            if (!live[i])
                continue;
            any = true;
            lo.setMin(rc[i].from), lo.setMin(rc[i].to), hi.setMax(rc[i].from), hi.setMax(rc[i].to);
        }
        if (!any)
            continue;
        if (queryBatchDepth_ == 0)
            SyncFromScene();
        // Every leaf a ray's walk reaches meets the box around the rays (grown a little against
        // rounding at its faces); each ray then tests those leaves exactly as its own walk would.
        const btVector3 grow(0.01f, 0.01f, 0.01f);
        const btDbvtVolume box = btDbvtVolume::FromMM(lo - grow - (hi - lo).absolute() * 1e-4f,
                                                      hi + grow + (hi - lo).absolute() * 1e-4f);
        const btDbvtNode* leaves[kLeaves];
        LeafCollector near(leaves, kLeaves);
        btDbvtBroadphase& broadphase = impl_->broadphase;
        broadphase.m_sets[0].collideTV(broadphase.m_sets[0].m_root, box, near);
        broadphase.m_sets[1].collideTV(broadphase.m_sets[1].m_root, box, near);
        for (size_t i = 0; i < count; ++i) {
            if (!live[i])
                continue;
            if (near.overflow) {
                RayTest(impl_->world, rc[i]);  // a crowded spot: each ray walks on its own
            } else {
                RayWalk walk(rc[i]);
                const btVector3 none(0, 0, 0);
                for (size_t k = 0; k < near.count; ++k) {
                    const btDbvtNode* leaf = leaves[k];
                    btVector3 bounds[2] = {leaf->volume.Mins() - none, leaf->volume.Maxs() - none};
                    btScalar tmin = 1.0f;
                    if (btRayAabb2(rc[i].from, walk.m_rayDirectionInverse, walk.m_signs, bounds, tmin, 0.0f,
                                   walk.m_lambda_max))
                        walk.process(static_cast<const btBroadphaseProxy*>(leaf->data));
                }
            }
            if (rc[i].count > 0) {
                hits[first + i] = rc[i].nearest;
                got[first + i] = true;
            }
        }
    }
}

}  // namespace engine
