// Contact and trigger bookkeeping after a step, and joint breaks. Every buffer here is reused from
// step to step, so a warm scene reports its contacts without allocating.
#include <algorithm>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SceneAccess.h"

namespace engine {

namespace ps = physics_scene;

namespace {

// Points this far apart (or closer) count as touching; Bullet keeps points slightly before contact.
constexpr float kTouchDistance = 0.01f;

// A body's user pointer is its Rigidbody, so the collider has to come from the child shape that
// was touched. Other kinds carry the collider on the object itself.
Collider* ColliderOf(const btCollisionObject* o, int childIndex) {
    switch (KindOf(o)) {
        case PhysicsObjectKind::Body: {
            auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
            int n = compound->getNumChildShapes();
            // Tested before the index is clamped, because child 0 does not exist in an empty
            // compound.
            if (n == 0)
                return nullptr;
            // An index that names no child falls back to the first: with 3 children, both -1 and 7
            // become 0.
            if (childIndex < 0 || childIndex >= n)
                childIndex = 0;
            return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
        }
        case PhysicsObjectKind::Trigger:
        case PhysicsObjectKind::StaticCollider:
            return static_cast<Collider*>(o->getUserPointer());
        default:
            return nullptr;
    }
}

// Orders pairs by the address of a, then of b. The sort and the merge in GatherContacts must both
// use this order, or the merge would report false enters and exits.
bool PairLess(const Collider* a0, const Collider* b0, const Collider* a1, const Collider* b1) {
    return a0 != a1 ? a0 < a1 : b0 < b1;
}

// Velocity of a collider's surface point before the step (static colliders do not move).
Vector3 PreStepVelocityAt(const Collider* c, Vector3 p) {
    Rigidbody* rb = c->attachedRigidbody();
    if (!rb || !rb->bulletBody())
        return {};
    // Linear velocity plus spin times lever arm: turning at 2 rad/s, a point 3 m from the axis
    // gains 6 m/s.
    return rb->preStepVelocity_ + Vector3::Cross(rb->preStepAngularVelocity_, p - rb->preStepCenterOfMass_);
}

// Used for exits, which have no contact point, so the body's spin is left out.
Vector3 VelocityNow(const Collider* c) {
    Rigidbody* rb = c->attachedRigidbody();
    return rb ? rb->velocity() : Vector3::zero();
}

// The objects a collider's callbacks go to: its own and its body's (once when they are the same).
int Targets(const Collider* c, GameObject* out[2]) {
    // Fills one or two entries and returns the count; entries past it stay unset.
    int n = 0;
    out[n++] = ps::ObjectOf(c);
    if (Rigidbody* rb = c->attachedRigidbody()) {
        GameObject* bodyObject = ps::ObjectOf(rb);
        if (bodyObject != out[0])
            out[n++] = bodyObject;
    }
    return n;
}

}  // namespace

// Turns Bullet's manifolds into this step's events in three passes: collect touching points, group
// them into one ContactPair per two colliders, then merge that sorted list with the previous
// step's. DeliverEvents sends the result.
void PhysicsWorldImpl::GatherContacts() {
    raw.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // A manifold can exist while the two objects are merely near each other, with no points in
        // it.
        if (points == 0)
            continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // The distance is negative when shapes overlap, so -0.03 and 0.005 are kept while 0.02
            // is skipped.
            if (pt.getDistance() > kTouchDistance)
                continue;
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1)
                continue;
            // Bullet's normal points from body1 toward body0.
            Vector3 n = FromBt(pt.m_normalWorldOnB);
            // The two surfaces rarely coincide exactly, so the midpoint between them stands for
            // the contact.
            Vector3 p = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // The lower address always becomes a, so the same two colliders give the same key
            // whichever way round Bullet lists them. When they swap, the normal is negated to keep
            // pointing toward a.
            if (c0 < c1)
                raw.push_back({c0, c1, p, n, pt.getDistance(), pt.getAppliedImpulse()});
            else
                raw.push_back({c1, c0, p, -n, pt.getDistance(), pt.getAppliedImpulse()});
        }
    }
    // One pair's points may lie in several manifolds; sorting makes them neighbours for the
    // grouping below. Their order within a pair is unspecified.
    std::sort(raw.begin(), raw.end(),
              [](const RawContact& l, const RawContact& r) { return PairLess(l.a, l.b, r.a, r.b); });

    // After the swap at the end of the last call, this holds an older step's pairs.
    pairs.clear();
    contactsForA.clear();
    contactsForB.clear();
    for (size_t i = 0; i < raw.size();) {
        ContactPair pair;
        pair.a = raw[i].a;
        pair.b = raw[i].b;
        pair.trigger = pair.a->isTrigger() || pair.b->isTrigger();
        // An index rather than a pointer, since the arrays may reallocate while they grow. Both
        // get one entry per point, so a single range serves both sides: 3 points after 5 earlier
        // ones are first 5, count 3.
        pair.firstContact = static_cast<uint32_t>(contactsForA.size());
        size_t j = i;
        for (; j < raw.size() && raw[j].a == pair.a && raw[j].b == pair.b; ++j) {
            const RawContact& r = raw[j];
            contactsForA.push_back({r.point, r.normalTowardA, r.separation, pair.a, pair.b});
            contactsForB.push_back({r.point, -r.normalTowardA, r.separation, pair.b, pair.a});
            // Sums the impulses along the contact normals only; friction is not included.
            pair.impulseOnA += r.normalTowardA * r.impulse;
        }
        pair.contactCount = static_cast<uint32_t>(j - i);
        // The group's first point stands for the whole pair. Velocities from before the step are
        // used because the solver has already changed the current ones: b closing at 5 m/s on a
        // resting a gives 5 along the normal toward a.
        Vector3 p = raw[i].point;
        pair.relVelOfBToA = PreStepVelocityAt(pair.b, p) - PreStepVelocityAt(pair.a, p);
        pairs.push_back(pair);
        i = j;
    }

    // Compare with the previous step: new pairs enter, lasting ones stay, vanished ones exit.
    events.clear();
    // Both lists are sorted, so one parallel walk finds the differences. With P < Q < R, previous
    // {P, Q} and current {P, R} give stay for P, exit for Q and enter for R. When one list runs
    // out, the rest of the other is drained.
    size_t i = 0, k = 0;
    while (i < pairs.size() || k < previousPairs.size()) {
        bool takeCurrent =
            k == previousPairs.size() ||
            (i < pairs.size() && PairLess(pairs[i].a, pairs[i].b, previousPairs[k].a, previousPairs[k].b));
        bool takePrevious =
            i == pairs.size() || (k < previousPairs.size() &&
                                  PairLess(previousPairs[k].a, previousPairs[k].b, pairs[i].a, pairs[i].b));
        if (takeCurrent) {
            events.push_back(
                {pairs[i].trigger ? EventType::TriggerEnter : EventType::CollisionEnter, pairs[i]});
            ++i;
        } else if (takePrevious) {
            ContactPair gone = previousPairs[k];
            // The old range refers to contact arrays that have since been refilled, so an exit
            // carries no points.
            gone.contactCount = 0;
            gone.impulseOnA = Vector3::zero();
            gone.relVelOfBToA = VelocityNow(gone.b) - VelocityNow(gone.a);
            events.push_back({gone.trigger ? EventType::TriggerExit : EventType::CollisionExit, gone});
            ++k;
        } else {
            // Same pair in both steps. A pair that turned from trigger to solid (or back) starts over.
            if (pairs[i].trigger != previousPairs[k].trigger) {
                // The exit is queued before the enter, so listeners see the old contact end first.
                ContactPair gone = previousPairs[k];
                gone.contactCount = 0;
                events.push_back({gone.trigger ? EventType::TriggerExit : EventType::CollisionExit, gone});
                events.push_back(
                    {pairs[i].trigger ? EventType::TriggerEnter : EventType::CollisionEnter, pairs[i]});
            } else if (!pairs[i].trigger) {
                // A lasting trigger pair produces no event.
                events.push_back({EventType::CollisionStay, pairs[i]});
            }
            ++i;
            ++k;
        }
    }
    // The sorted list becomes the next step's reference. Events hold their own copies of the
    // pairs, so the swap does not affect them.
    std::swap(pairs, previousPairs);
}

// Dropping the pairs means a forgotten collider gets no exit event later, and a new collider at
// the same address is not mistaken for it. Erasing keeps the remaining pairs sorted, as the merge
// needs.
void PhysicsWorldImpl::ForgetCollider(Collider* c) {
    std::erase_if(previousPairs, [c](const ContactPair& p) { return p.a == c || p.b == c; });
    if (dispatching) {
        // Events still to be delivered must not reach a destroyed collider.
        for (Event& e : events) {
            // Entries are blanked, not erased, because DeliverEvents is walking this list by
            // index.
            if (e.pair.a == c || e.pair.b == c)
                e.pair.a = e.pair.b = nullptr;
        }
    }
}

// Sends the queued events in order, a's objects before b's. The Collision objects are reused for
// each event and their spans point into the contact arrays, which the next GatherContacts refills.
void PhysicsWorldImpl::DeliverEvents() {
    dispatching = true;
    Collision toA, toB;
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        // Copy: a callback may destroy colliders, which clears the pair in place.
        const ContactPair pair = e.pair;
        const EventType type = e.type;
        if (!pair.a || !pair.b)
            continue;
        GameObject* targetsA[2];
        GameObject* targetsB[2];
        int na = Targets(pair.a, targetsA);
        int nb = Targets(pair.b, targetsB);
        if (type == EventType::TriggerEnter || type == EventType::TriggerExit) {
            Collider* a = pair.a;
            Collider* b = pair.b;
            // The condition reads the live event, not the local copy: if a callback destroys
            // either collider, ForgetCollider nulls both pointers there and the remaining sends
            // are skipped.
            for (int t = 0; t < na && events[i].pair.b; ++t) {
                if (type == EventType::TriggerEnter)
                    ps::SendTriggerEnter(targetsA[t], *b);
                else
                    ps::SendTriggerExit(targetsA[t], *b);
            }
            for (int t = 0; t < nb && events[i].pair.a; ++t) {
                if (type == EventType::TriggerEnter)
                    ps::SendTriggerEnter(targetsB[t], *a);
                else
                    ps::SendTriggerExit(targetsB[t], *a);
            }
            continue;
        }
        // Each side is told about the other collider, so toA describes b. Impulse and relative
        // velocity are equal and opposite for the two sides.
        toA.collider_ = pair.b;
        toA.rigidbody_ = pair.b->attachedRigidbody();
        toA.impulse_ = pair.impulseOnA;
        toA.relativeVelocity_ = pair.relVelOfBToA;
        toB.collider_ = pair.a;
        toB.rigidbody_ = pair.a->attachedRigidbody();
        toB.impulse_ = -pair.impulseOnA;
        toB.relativeVelocity_ = -pair.relVelOfBToA;
        if (pair.contactCount > 0) {
            toA.contacts_ =
                std::span<const ContactPoint>(contactsForA.data() + pair.firstContact, pair.contactCount);
            toB.contacts_ =
                std::span<const ContactPoint>(contactsForB.data() + pair.firstContact, pair.contactCount);
        } else {
            toA.contacts_ = {};
            toB.contacts_ = {};
        }
        for (int t = 0; t < na && events[i].pair.b; ++t) {
            if (type == EventType::CollisionEnter)
                ps::SendCollisionEnter(targetsA[t], toA);
            else if (type == EventType::CollisionStay)
                ps::SendCollisionStay(targetsA[t], toA);
            else
                ps::SendCollisionExit(targetsA[t], toA);
        }
        for (int t = 0; t < nb && events[i].pair.a; ++t) {
            if (type == EventType::CollisionEnter)
                ps::SendCollisionEnter(targetsB[t], toB);
            else if (type == EventType::CollisionStay)
                ps::SendCollisionStay(targetsB[t], toB);
            else
                ps::SendCollisionExit(targetsB[t], toB);
        }
    }
    dispatching = false;
}

// Reads the load each live joint carried, stores it, and takes overloaded joints out of the
// simulation. Their callbacks wait in brokenJoints for DeliverJointBreaks.
void PhysicsWorldImpl::CheckJointBreaks() {
    for (Joint* j : joints) {
        if (!j->live_)
            continue;
        const btJointFeedback& fb = *j->feedback_;
        const btRigidBody& a = j->constraint_->getRigidBodyA();
        Vector3 force = FromBt(fb.m_appliedForceBodyA);
        // Bullet reports the torque about the centre of mass; the part due to the force's lever arm
        // is not torque the joint carries.
        Vector3 anchor = FromBt(a.getCenterOfMassTransform() * j->constraint_->getFrameOffsetA().getOrigin());
        // A 100 N force at right angles to a 2 m arm accounts for 200 N·m, so a reported 230 N·m
        // about the same axis leaves 30 for the joint.
        Vector3 arm = anchor - FromBt(a.getCenterOfMassPosition());
        Vector3 torque = FromBt(fb.m_appliedTorqueBodyA) - Vector3::Cross(arm, force);
        j->currentForce_ = force;
        j->currentTorque_ = torque;
        // Either limit alone is enough. The comparison is strict, so a load equal to the limit
        // holds and an infinite limit never breaks.
        if (force.magnitude() > j->breakForce_ || torque.magnitude() > j->breakTorque_) {
            RemoveJoint(j);
            j->broken_ = true;
            brokenJoints.push_back(j);
        }
    }
}

void PhysicsWorldImpl::DeliverJointBreaks() {
    while (!brokenJoints.empty()) {
        Joint* j = brokenJoints.front();
        // Taken off the queue before the callback runs, so changes the callback makes to the queue
        // cannot disturb this entry.
        brokenJoints.erase(brokenJoints.begin());
        deliveringJoint = j;
        GameObject* go = ps::ObjectOf(j);
        // Passes the joint's force limit, not the measured force, even when torque broke it.
        ps::SendJointBreak(go, j->breakForce_);
        // The callback may have destroyed the joint itself.
        if (deliveringJoint == j)
            ps::DestroyLater(j);
        deliveringJoint = nullptr;
    }
}

}  // namespace engine
