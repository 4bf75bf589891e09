// Ray casts against the world.
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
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

// Casts the ray and hands back its nearest hit, if any.
bool RayTestNearest(btCollisionWorld& world, RayCollector& rc, RaycastHit& hit) {
    RayTest(world, rc);
    if (rc.count == 0)
        return false;
    hit = rc.nearest;
    return true;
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
    return RayTestNearest(impl_->world, rc, hit);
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
    return RayTestNearest(impl_->world, rc, hit);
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

// The leaves of a triangle mesh's tree near a few rays, found with one walk of the tree for all of
// them; each ray then meets exactly the triangles Bullet's own walk of the tree for that ray would
// (the same test of each leaf's box, the same triangles in the same order, hits reported the same
// way), without walking the tree again. A short ray's walk spends most of its time going down the
// tree, which the rays of one wheel group share.
class MeshNearRays {
public:
    static constexpr int kMaxLeaves = 128;

    // False when the mesh is not one this can take (then each ray walks the tree on its own): not a
    // quantized tree, or more leaves near the rays than it holds.
    bool Gather(const btCollisionObject* o, const RayCollector* rays, const bool* live, size_t count) {
        object_ = o;
        mesh_ = static_cast<const btBvhTriangleMeshShape*>(o->getCollisionShape());
        bvh_ = const_cast<btBvhTriangleMeshShape*>(mesh_)->getOptimizedBvh();
        if (!bvh_ || !bvh_->isQuantized())
            return false;
        const btTransform toLocal = o->getWorldTransform().inverse();
        btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
        for (size_t i = 0; i < count; ++i) {
            if (!live[i])
                continue;
            const btVector3 from = toLocal * rays[i].from, to = toLocal * rays[i].to;
            lo.setMin(from), lo.setMin(to), hi.setMax(from), hi.setMax(to);
        }
        unsigned short qlo[3], qhi[3];
        bvh_->quantizeWithClamp(qlo, lo, 0);
        bvh_->quantizeWithClamp(qhi, hi, 1);
        // The stackless walk of the tree Bullet's box queries make: a node whose box misses is
        // skipped with everything below it. Every leaf a ray's own walk reaches meets this box.
        const btQuantizedBvhNode* nodes = &bvh_->getQuantizedNodeArray()[0];
        const int end = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
        count_ = 0;
        for (int index = 0; index < end;) {
            const btQuantizedBvhNode& node = nodes[index];
            const bool overlap =
                testQuantizedAabbAgainstQuantizedAabb(qlo, qhi, node.m_quantizedAabbMin, node.m_quantizedAabbMax);
            const bool leaf = node.isLeafNode();
            if (leaf && overlap) {
                if (count_ == kMaxLeaves)
                    return false;
                leaves_[count_++] = &node;
            }
            index += overlap || leaf ? 1 : node.getEscapeIndex();
        }
        return true;
    }

    const btCollisionObject* object() const { return object_; }

    // What btCollisionWorld::rayTestSingle does for one ray and this mesh.
    void Cast(RayCollector& rc) const {
        const btTransform& pose = object_->getWorldTransform();
        const btTransform toLocal = pose.inverse();
        const btVector3 from = toLocal * rc.from, to = toLocal * rc.to;
        Bridge bridge(from, to, rc, object_, pose);
        bridge.m_hitFraction = rc.m_closestHitFraction;
        // The ray's own walk: its box against each node's quantized box, then the slab test against
        // the node's box.
        btVector3 direction = to - from;
        direction.normalize();
        const btScalar lambdaMax = direction.dot(to - from);
        for (int i = 0; i < 3; ++i)
            direction[i] = direction[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[i];
        const unsigned int sign[3] = {direction[0] < 0.0, direction[1] < 0.0, direction[2] < 0.0};
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        unsigned short qlo[3], qhi[3];
        bvh_->quantizeWithClamp(qlo, lo, 0);
        bvh_->quantizeWithClamp(qhi, hi, 1);
        const btStridingMeshInterface* meshInterface = mesh_->getMeshInterface();
        for (int k = 0; k < count_; ++k) {
            const btQuantizedBvhNode& node = *leaves_[k];
            if (!testQuantizedAabbAgainstQuantizedAabb(qlo, qhi, node.m_quantizedAabbMin, node.m_quantizedAabbMax))
                continue;
            const btVector3 bounds[2] = {bvh_->unQuantize(node.m_quantizedAabbMin),
                                         bvh_->unQuantize(node.m_quantizedAabbMax)};
            btScalar param = 1.0f;
            if (!btRayAabb2(from, direction, sign, bounds, param, 0.0f, lambdaMax))
                continue;
            btVector3 triangle[3];
            if (!TriangleOf(*meshInterface, node.getPartId(), node.getTriangleIndex(), triangle))
                continue;
            bridge.processTriangle(triangle, node.getPartId(), node.getTriangleIndex());
        }
    }

private:
    // Bullet's bridge from a triangle hit to the world's ray result.
    struct Bridge : btTriangleRaycastCallback {
        RayCollector& rc;
        const btCollisionObject* object;
        btTransform pose;
        Bridge(const btVector3& from, const btVector3& to, RayCollector& c, const btCollisionObject* o,
               const btTransform& p)
            : btTriangleRaycastCallback(from, to, c.m_flags), rc(c), object(o), pose(p) {}
        btScalar reportHit(const btVector3& normalLocal, btScalar fraction, int part, int triangle) override {
            btCollisionWorld::LocalShapeInfo shape;
            shape.m_shapePart = part;
            shape.m_triangleIndex = triangle;
            btCollisionWorld::LocalRayResult result(object, &shape, pose.getBasis() * normalLocal, fraction);
            return rc.addSingleResult(result, true);
        }
    };

    // A triangle's corners as the tree's own ray walk reads them (the mesh's scaling applied).
    static bool TriangleOf(const btStridingMeshInterface& mesh, int part, int index, btVector3* corners) {
        const unsigned char* vertices = nullptr;
        const unsigned char* indices = nullptr;
        int vertexCount = 0, stride = 0, indexStride = 0, faces = 0;
        PHY_ScalarType type = PHY_FLOAT, indexType = PHY_INTEGER;
        mesh.getLockedReadOnlyVertexIndexBase(&vertices, vertexCount, type, stride, &indices, indexStride, faces,
                                              indexType, part);
        if (type != PHY_FLOAT) {
            mesh.unLockReadOnlyVertexBase(part);
            return false;
        }
        const unsigned char* face = indices + index * indexStride;
        const btVector3& scaling = mesh.getScaling();
        for (int j = 2; j >= 0; --j) {
            const int v = indexType == PHY_SHORT     ? reinterpret_cast<const unsigned short*>(face)[j]
                          : indexType == PHY_INTEGER ? static_cast<int>(reinterpret_cast<const unsigned int*>(face)[j])
                                                     : face[j];
            const float* p = reinterpret_cast<const float*>(vertices + v * stride);
            corners[j] = btVector3(p[0] * scaling.getX(), p[1] * scaling.getY(), p[2] * scaling.getZ());
        }
        mesh.unLockReadOnlyVertexBase(part);
        return true;
    }

    const btCollisionObject* object_ = nullptr;
    const btBvhTriangleMeshShape* mesh_ = nullptr;
    btOptimizedBvh* bvh_ = nullptr;
    const btQuantizedBvhNode* leaves_[kMaxLeaves];
    int count_ = 0;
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
        // Triangle meshes among the leaves: their trees walked once for all the rays.
        constexpr size_t kMeshes = 4;
        MeshNearRays meshes[kMeshes];
        size_t meshCount = 0;
        int meshOfLeaf[kLeaves];
        if (!near.overflow) {
            for (size_t k = 0; k < near.count; ++k) {
                meshOfLeaf[k] = -1;
                auto* o = static_cast<const btCollisionObject*>(
                    static_cast<const btBroadphaseProxy*>(leaves[k]->data)->m_clientObject);
                if (meshCount < kMeshes && o->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE &&
                    meshes[meshCount].Gather(o, rc, live, count))
                    meshOfLeaf[k] = static_cast<int>(meshCount++);
            }
        }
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
                    if (!btRayAabb2(rc[i].from, walk.m_rayDirectionInverse, walk.m_signs, bounds, tmin, 0.0f,
                                    walk.m_lambda_max))
                        continue;
                    if (meshOfLeaf[k] < 0) {
                        walk.process(static_cast<const btBroadphaseProxy*>(leaf->data));
                        continue;
                    }
                    // RayWalk::process, with the mesh met through the shared walk of its tree.
                    if (rc[i].m_closestHitFraction == btScalar(0.0))
                        break;
                    const MeshNearRays& mesh = meshes[meshOfLeaf[k]];
                    if (rc[i].needsCollision(const_cast<btBroadphaseProxy*>(mesh.object()->getBroadphaseHandle())))
                        mesh.Cast(rc[i]);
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
