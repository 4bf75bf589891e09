#pragma once
// Internals of the physics world: the Bullet objects and the per-step contact bookkeeping.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/physics/ContactPoint.h"

namespace engine {

class Collider;
class Joint;
class PhysicsWorld;
class Rigidbody;

// What a Bullet collision object stands for (its user index); the user pointer is the component.
enum class PhysicsObjectKind : int { None = 0, Body = 1, StaticCollider = 2, Trigger = 3 };

inline PhysicsObjectKind KindOf(const btCollisionObject* o) {
    return static_cast<PhysicsObjectKind>(o->getUserIndex());
}

// A pair of colliders touching (or overlapping, for triggers) during a step. `a` < `b` by address.
struct ContactPair {
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    uint32_t firstContact = 0;  // into the contact buffers
    uint32_t contactCount = 0;
    Vector3 impulseOnA;    // N·s
    Vector3 relVelOfBToA;  // m/s, velocity of b relative to a before the step
};

// One raw manifold point, before grouping into pairs.
struct RawContact {
    Collider* a;
    Collider* b;
    Vector3 point;
    Vector3 normalTowardA;
    float separation;
    float impulse;
};

struct PhysicsWorldImpl {
    explicit PhysicsWorldImpl(PhysicsWorld& owner);
    ~PhysicsWorldImpl();

    PhysicsWorld& owner;
    // Bullet's pools of contact manifolds and pair algorithms are laid out (and so touched) whole
    // at start: 4096 of each by default, about 4 MB resident. A thousand covers a full grid of
    // cars; past that Bullet takes further ones from the heap.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 1024;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
        return info;
    }
    btDefaultCollisionConfiguration config{PoolSizes()};
    // Bullet meets a pair unless both sides are asleep; a collider of no body never sleeps in its
    // eyes (plain collision objects stay awake), so every prop resting on the ground was met again
    // each step. Here a collider of no body counts as asleep beside a sleeping body: neither moves,
    // so the contacts stand as the last meeting left them.
    struct Dispatcher : btCollisionDispatcher {
        using btCollisionDispatcher::btCollisionDispatcher;
        bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;
    } dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Colliders of no body are left out of the per-step bounds update: the sync places them (and
    // updates their bounds) when they move, and Bullet would otherwise redo every one each step.
    struct World : btDiscreteDynamicsWorld {
        using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
        void updateAabbs() override;
    } world;
    struct Filter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    } filter;

    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    // Moves whenever a collider joins or leaves the list, and when the settings re-filter them all.
    std::uint64_t colliderListChanges = 0;
    std::vector<Joint*> joints;

    // Contact bookkeeping; every buffer keeps its capacity so a warm scene does not allocate.
    std::vector<RawContact> raw;
    std::vector<ContactPair> pairs, previousPairs;
    std::vector<ContactPoint> contactsForA, contactsForB;
    std::vector<Joint*> brokenJoints;
    bool dispatching = false;
    Joint* deliveringJoint = nullptr;

    float lastDt = 0.02f;

    // Events gathered after a step and delivered once the bookkeeping is done, so callbacks may
    // change the scene freely.
    enum class EventType { CollisionEnter, CollisionStay, CollisionExit, TriggerEnter, TriggerExit };
    struct Event {
        EventType type;
        ContactPair pair;
    };
    std::vector<Event> events;

    // Scene → world.
    // The structure stamp and body generation the last whole sync began at.
    std::uint64_t syncedStructure = 0;
    std::uint64_t syncedBodies = ~std::uint64_t{0};
    // The collider list the last collider sync walked (its change count), the structure stamp it
    // began at and, per entry, what it found: while the stamp and the list stand still a collider
    // whose object was switched off stays off and out of the world, and needs no look at its object.
    std::uint64_t sweptList = ~std::uint64_t{0};
    // Per entry: kSweepVisit, kSweepInactive or kSweepStatic (placed, of no body, its pose watched).
    std::vector<char> sweptKinds;
    // The bodies and watched poses the last collider sync ended with: while they (and the sweep)
    // hold, every collider it left placed and of no body still stands where it was put.
    bool sweptStaticHeld = false;
    std::uint64_t sweptBodies = 0, sweptPoses = 0;
    char SyncCollider(Collider* c);
    std::uint64_t sweptStructure = ~std::uint64_t{0};
    bool SweepStillHolds() const;
    // What the last static-collider check that found them in sync saw: while none of it moved
    // (the structure, the bodies, the collider list, the watched poses of those colliders), they
    // still are.
    mutable bool staticCheckHeld = false;
    mutable std::uint64_t staticCheckStructure = 0, staticCheckBodies = 0, staticCheckList = 0, staticCheckPoses = 0;
    // Whether the colliders of no body stand as the last whole sync left them, so a query that
    // meets only those needs no sync: nothing in the structure or the set of bodies changed since
    // (so no collider joined or left a body), and each of them passes its unchanged check.
    bool StaticCollidersInSync() const;
    void SyncBodies();
    void SyncColliders();
    void SyncJoints();
    void RebuildBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void Detach(Collider* c);
    void Attach(Collider* c, Rigidbody* owner, int layer);
    void PlaceStandalone(Collider* c);
    void ReaddObject(btCollisionObject* o, int group, int mask);
    void BuildJoint(Joint* j);
    void RemoveJoint(Joint* j);
    void ForgetCollider(Collider* c);
    // Step phases.
    void BeforeStep(float dt);
    void AfterStep(float dt);
    // The guard that keeps one broken body from spreading NaN through the world.
    static constexpr float kMaxDistance = 1e7f;  // m from the origin
    static constexpr float kMaxSpeed = 1e5f;     // m/s
    static bool Diverged(const btRigidBody& b);
    void PutBack(Rigidbody& rb);
    std::uint64_t divergedSteps = 0;  // bodies put back, summed over steps
    void CheckJointBreaks();
    void GatherContacts();
    void DeliverEvents();
    void DeliverJointBreaks();
};

}  // namespace engine
