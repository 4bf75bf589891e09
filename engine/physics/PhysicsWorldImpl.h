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
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    struct Filter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    } filter;

    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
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
