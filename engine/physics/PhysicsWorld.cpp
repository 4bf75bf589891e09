/*
 * Keeps a Bullet world in step with the scene's bodies, colliders and joints and runs the fixed
 * step. Registration only files components in lists and marks changes; SyncFromScene later turns
 * that into Bullet objects, so settings and new components take effect at the next sync. Step ties
 * it together: listeners, sync, one Bullet step, poses back to the scene, then callbacks. Each
 * component carries its own slot in its list, which makes removal cheap but must stay correct on
 * every swap. The filter classes decide which pairs Bullet considers at all.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/StructureStamp.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SceneAccess.h"

namespace engine {

namespace ps = physics_scene;

namespace {

// The body a collision object moves with, or null when it is static.
Rigidbody* BodyOf(const btCollisionObject* o) {
    // The kind decides what the user pointer is: a Rigidbody for bodies, a Collider for triggers
    // and static colliders. Casting without checking the kind first would read the wrong type.
    switch (KindOf(o)) {
        case PhysicsObjectKind::Body:
            return static_cast<Rigidbody*>(o->getUserPointer());
        case PhysicsObjectKind::Trigger:
        case PhysicsObjectKind::StaticCollider:
            return static_cast<Collider*>(o->getUserPointer())->attachedRigidbody();
        default:
            return nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool PhysicsWorldImpl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // Both sides must accept each other. With group 1 and mask 2 against group 2 and mask 1 the
    // pair passes; change the second mask to 4 and 1 & 4 is 0, so it is rejected.
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0)
        return false;
    if ((p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
        return false;
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    Rigidbody* b0 = BodyOf(o0);
    Rigidbody* b1 = BodyOf(o1);
    if (b0 && b0 == b1)
        return false;  // a body never touches itself (its own triggers included)
    bool trigger = KindOf(o0) == PhysicsObjectKind::Trigger || KindOf(o1) == PhysicsObjectKind::Trigger;
    if (trigger)
        return b0 || b1;  // a trigger reports only what moves with a body
    // Two objects that forces cannot move, such as a kinematic body and a static collider, make no
    // pair. A Body kind implies a body pointer, so the dereference follows the kind test.
    bool dynamic0 = KindOf(o0) == PhysicsObjectKind::Body && !b0->isKinematic();
    bool dynamic1 = KindOf(o1) == PhysicsObjectKind::Body && !b1->isKinematic();
    return dynamic0 || dynamic1;
}

bool PhysicsWorldImpl::Dispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) {
    // A sleeping body against a static collider needs no narrow phase. The static side may still
    // count as active, so the base class test alone would not skip the pair; both argument orders
    // are tried because Bullet may pass either object first.
    auto restingOnStatic = [](const btCollisionObject* a, const btCollisionObject* b) {
        return KindOf(a) == PhysicsObjectKind::StaticCollider && KindOf(b) == PhysicsObjectKind::Body &&
               b->getActivationState() == ISLAND_SLEEPING;
    };
    if (restingOnStatic(body0, body1) || restingOnStatic(body1, body0))
        return false;
    return btCollisionDispatcher::needsCollision(body0, body1);
}

void PhysicsWorldImpl::World::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (KindOf(o) == PhysicsObjectKind::StaticCollider)
            continue;
        // Sleeping bodies keep their old bounds, since they have not moved.
        if (m_forceUpdateAllAabbs || o->isActive())
            updateSingleAabb(o);
    }
}

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& o)
    : owner(o), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Static colliders update their bounds themselves when they move.
    world.setForceUpdateAllAabbs(false);
    raw.reserve(256);
    pairs.reserve(128);
    previousPairs.reserve(128);
    contactsForA.reserve(256);
    contactsForB.reserve(256);
}

PhysicsWorldImpl::~PhysicsWorldImpl() = default;

// ---------------------------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Instance() {
    // Never destroyed: scenes (and their components) may outlive any static destruction order.
    static PhysicsWorld* world = new PhysicsWorld();
    return *world;
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsWorldImpl>(*this)) {
    ApplySettings();
}

PhysicsWorld::~PhysicsWorld() {
    // Each list is copied because Unregister swaps and pops entries in the live one. Joints go
    // first, as they refer to bodies, and bodies last.
    auto joints = impl_->joints;
    for (Joint* j : joints) Unregister(j);
    auto colliders = impl_->colliders;
    for (Collider* c : colliders) Unregister(c);
    auto bodies = impl_->bodies;
    for (Rigidbody* b : bodies) Unregister(b);
}

void PhysicsWorld::ResetSettings() {
    settings_ = PhysicsSettings();
    ApplySettings();
}

PhysicsWorld::ListenerToken PhysicsWorld::AddPreStepListener(PreStepListener listener, bool movesScene) {
    // Tokens start at 1 and only count up, so a stale token does not match a later listener.
    ListenerToken t = nextToken_++;
    // Adding while the listeners run would move the one that is running.
    (inListeners_ ? addedDuringStep_ : listeners_).push_back({t, std::move(listener), movesScene});
    return t;
}

void PhysicsWorld::RemovePreStepListener(ListenerToken token) {
    for (auto& l : listeners_) {
        if (l.token == token)
            l.fn = nullptr;  // removed after the walk; safe during a step
    }
    std::erase_if(addedDuringStep_, [token](const Listener& l) { return l.token == token; });
    // Outside the walk the emptied entries can go at once. During it, erasing would shift the
    // entries Step is indexing, so Step drops them afterwards.
    if (!inListeners_) {
        std::erase_if(listeners_, [](const Listener& l) { return !l.fn; });
    }
}

void PhysicsWorld::ApplySettings() {
    auto& w = impl_->world;
    w.setGravity(ToBt(settings_.gravity));
    // Re-filter everything: layer rows may have changed.
    for (Rigidbody* rb : impl_->bodies) {
        if (!rb->inWorld_)
            continue;
        if (rb->useGravity_ && !rb->isKinematic_)
            rb->body_->setGravity(ToBt(settings_.gravity));
        // Marks the body for RebuildBody, which the next SyncFromScene runs if the object is
        // active.
        rb->shapeDirty_ = true;
    }
    for (Collider* c : impl_->colliders) {
        if (c->object_)
            c->layer_ = -1;  // forces a re-add on the next sync
    }
    ++impl_->colliderListChanges;  // every collider is looked at again
}

void PhysicsWorld::Register(Rigidbody* body) {
    // An index of zero or more doubles as the registered flag, so registering twice does nothing.
    if (body->worldIndex_ >= 0)
        return;
    body->worldIndex_ = static_cast<int>(impl_->bodies.size());
    impl_->bodies.push_back(body);
    ps::NoteBodyRegistered(body);
    // Colliders on the object or below move into this body at the next sync (owners are looked
    // up every sync).
}

void PhysicsWorld::Unregister(Rigidbody* body) {
    if (body->worldIndex_ < 0)
        return;
    auto& v = impl_->bodies;
    // Constraints built on this body go before the body itself, since Bullet constraints refer to
    // the bodies they join. The joints stay registered, but lose their connection to it.
    for (Joint* j : impl_->joints) {
        if (j->builtBody_ == body || j->builtConnected_ == body)
            impl_->RemoveJoint(j);
        if (j->connectedBody_ == body)
            j->connectedBody_ = nullptr;
    }
    // Walks a copy, so the loop does not depend on what Detach does to the body's own list.
    auto children = body->colliders_;
    for (Collider* c : children) impl_->Detach(c);
    for (Collider* c : impl_->colliders) {
        if (c->owner_ == body)
            impl_->Detach(c);  // triggers riding on the body
    }
    impl_->RemoveBody(body);
    // Swap and pop: removing A from [A, B, C] moves C into slot 0, gives it index 0 and leaves [C,
    // B]. If the body is already last, it briefly receives its own index again, so the reset to -1
    // must come after the swap.
    size_t i = static_cast<size_t>(body->worldIndex_);
    v[i] = v.back();
    v[i]->worldIndex_ = static_cast<int>(i);
    v.pop_back();
    body->worldIndex_ = -1;
    ps::NoteBodyUnregistered(body);
}

void PhysicsWorld::Register(Collider* collider) {
    if (collider->worldIndex_ >= 0)
        return;
    collider->worldIndex_ = static_cast<int>(impl_->colliders.size());
    impl_->colliders.push_back(collider);
    ++impl_->colliderListChanges;
}

void PhysicsWorld::Unregister(Collider* collider) {
    if (collider->worldIndex_ < 0)
        return;
    // Detaching and forgetting come before the list entry is dropped and the index cleared.
    impl_->Detach(collider);
    impl_->ForgetCollider(collider);
    auto& v = impl_->colliders;
    size_t i = static_cast<size_t>(collider->worldIndex_);
    v[i] = v.back();
    v[i]->worldIndex_ = static_cast<int>(i);
    v.pop_back();
    collider->worldIndex_ = -1;
    ++impl_->colliderListChanges;
}

void PhysicsWorld::Register(Joint* joint) {
    if (joint->worldIndex_ >= 0)
        return;
    joint->worldIndex_ = static_cast<int>(impl_->joints.size());
    impl_->joints.push_back(joint);
}

void PhysicsWorld::Unregister(Joint* joint) {
    if (joint->worldIndex_ < 0)
        return;
    impl_->RemoveJoint(joint);
    // Neither the queue of broken joints nor the delivery under way may keep a pointer to a joint
    // that is leaving.
    std::erase(impl_->brokenJoints, joint);
    if (impl_->deliveringJoint == joint)
        impl_->deliveringJoint = nullptr;
    auto& v = impl_->joints;
    size_t i = static_cast<size_t>(joint->worldIndex_);
    v[i] = v.back();
    v[i]->worldIndex_ = static_cast<int>(i);
    v.pop_back();
    joint->worldIndex_ = -1;
}

void PhysicsWorld::SyncFromScene() {
    impl_->syncedStructure = StructureStamp::Current();
    impl_->syncedBodies = ps::BodiesGeneration();
    // Bodies come first so that colliders can find their owners; joints come last, once the bodies
    // they connect have been rebuilt.
    impl_->SyncBodies();
    impl_->SyncColliders();
    // Bodies whose colliders changed are rebuilt after every collider found its place.
    for (Rigidbody* rb : impl_->bodies) {
        // An inactive body is passed over with its dirty flag still set, so it is rebuilt by the
        // first sync after it becomes active.
        if (rb->shapeDirty_ && ps::ActiveInHierarchy(rb))
            impl_->RebuildBody(rb);
    }
    impl_->SyncJoints();
}

void PhysicsWorld::BeginQueryBatch() {
    // Only the step from depth 0 to 1 syncs; a nested batch going from 1 to 2 reuses that result.
    if (queryBatchDepth_++ == 0)
        SyncFromScene();
}

void PhysicsWorld::EndQueryBatch() {
    // An unmatched end is ignored, so the depth cannot go negative and make a later batch miss its
    // sync.
    if (queryBatchDepth_ > 0)
        --queryBatchDepth_;
}

uint64_t PhysicsWorld::divergedBodies() const {
    return impl_->divergedSteps;
}

void PhysicsWorld::Step(float dt) {
    // Written as a negated comparison so that NaN is refused along with zero and negative steps.
    if (!(dt > 0.0f))
        return;
    impl_->lastDt = dt;
    // 1. Wheel colliders and other listeners see the world as the last step left it. When none of
    // them moves anything in the scene, the one sync before them serves the whole step (2.).
    const bool readOnly = std::none_of(listeners_.begin(), listeners_.end(),
                                       [](const Listener& l) { return l.fn && l.movesScene; });
    // Raising the depth puts the whole listener walk inside a query batch: a batch opened by a
    // listener goes from 1 to 2 and does not sync again. A listener registered with movesScene
    // false must keep to it, because Step does not sync a second time on this path. With no
    // listeners at all this path is taken too.
    if (readOnly) {
        SyncFromScene();
        ++queryBatchDepth_;
    }
    inListeners_ = true;
    // The list keeps its length during the walk: additions go to addedDuringStep_ and removals
    // only empty the function. A listener removed by an earlier one is therefore skipped in this
    // same step, and one added now first runs in the next.
    for (size_t i = 0; i < listeners_.size(); ++i) {
        if (listeners_[i].fn)
            listeners_[i].fn(dt);
    }
    inListeners_ = false;
    if (readOnly)
        --queryBatchDepth_;
    std::erase_if(listeners_, [](const Listener& l) { return !l.fn; });
    if (!addedDuringStep_.empty()) {
        for (auto& l : addedDuringStep_) listeners_.push_back(std::move(l));
        addedDuringStep_.clear();
    }

    // 2. Scene → world, forces.
    if (!readOnly)
        SyncFromScene();
    // Runs after the sync on either path, so it works on bodies that match the scene.
    impl_->BeforeStep(dt);
    // 3. Exactly one step of dt.
    impl_->world.stepSimulation(dt, 0, dt);
    ++stepCount_;
    // 4. World → scene.
    impl_->AfterStep(dt);
    // 5. Callbacks.
    impl_->CheckJointBreaks();
    // Contacts and joint breaks are both collected before the first callback runs, so what
    // callbacks change in the scene cannot alter what this step found.
    impl_->GatherContacts();
    impl_->DeliverEvents();
    impl_->DeliverJointBreaks();
}

}  // namespace engine
