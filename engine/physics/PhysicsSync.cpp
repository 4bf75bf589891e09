// Scene → world: bodies, colliders and joints brought up to date before a step or a query, and
// world → scene after the step.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StructureStamp.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SceneAccess.h"

namespace engine {

namespace ps = physics_scene;

namespace {

uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
}

bool SameVector(Vector3 a, Vector3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool SameRotation(Quaternion a, Quaternion b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Pose of a body's centre of mass for an object pose.
btTransform CenterOfMassPose(Vector3 p, Quaternion q, Vector3 com) {
    return ToBt(p + q * com, q);
}

btMatrix3x3 Basis(Vector3 x, Vector3 y, Vector3 z) {
    return {x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z};
}

}  // namespace

// Velocity of a point of a body, used by contacts and by the Rigidbody API.
Vector3 BodyPointVelocity(const btRigidBody& b, Vector3 p) {
    return FromBt(b.getVelocityInLocalPoint(ToBt(p) - b.getCenterOfMassPosition()));
}

void PhysicsWorldImpl::RemoveBody(Rigidbody* rb) {
    if (!rb->inWorld_)
        return;
    rb->velocity_ = FromBt(rb->body_->getLinearVelocity());
    rb->angularVelocity_ = FromBt(rb->body_->getAngularVelocity());
    world.removeRigidBody(rb->body_.get());
    rb->inWorld_ = false;
}

void PhysicsWorldImpl::SyncBodies() {
    for (Rigidbody* rb : bodies) {
        if (!ps::ActiveInHierarchy(rb)) {
            if (rb->inWorld_) {
                for (Joint* j : joints) {
                    if (j->builtBody_ == rb || j->builtConnected_ == rb)
                        RemoveJoint(j);
                }
                RemoveBody(rb);
                rb->shapeDirty_ = true;
            }
            continue;
        }
        if (!rb->inWorld_) {
            rb->shapeDirty_ = true;
            continue;
        }
        // Game code moved the object: the body follows (a teleport, velocities kept).
        Vector3 p;
        Quaternion q;
        ps::GetWorldPose(rb, p, q);
        if (!SameVector(p, rb->syncedPosition_) || !SameRotation(q, rb->syncedRotation_)) {
            btTransform t = CenterOfMassPose(p, q, rb->centerOfMass_);
            rb->body_->setWorldTransform(t);
            rb->body_->setInterpolationWorldTransform(t);
            rb->body_->activate(true);
            world.updateSingleAabb(rb->body_.get());
            rb->syncedPosition_ = p;
            rb->syncedRotation_ = q;
        }
    }
}

void PhysicsWorldImpl::PlaceStandalone(Collider* c) {
    Vector3 p;
    Quaternion q;
    ps::GetWorldPose(c, p, q);
    if (SameVector(p, c->placedPosition_) && SameRotation(q, c->placedRotation_))
        return;
    c->placedPosition_ = p;
    c->placedRotation_ = q;
    c->object_->setWorldTransform(ToBt(p + q * c->shapeOffset_, q * c->shapeRotation_));
    c->object_->setInterpolationWorldTransform(c->object_->getWorldTransform());
    if (c->object_->getBroadphaseHandle())
        world.updateSingleAabb(c->object_.get());
}

void PhysicsWorldImpl::Attach(Collider* c, Rigidbody* owner, int layer) {
    c->layer_ = layer;
    c->owner_ = owner;
    c->liveTrigger_ = c->isTrigger_;
    c->live_ = true;
    c->shape_->setUserPointer(c);
    if (c->isTrigger_ || !owner) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(c->shape_.get());
        o->setUserPointer(c);
        int flags = o->getCollisionFlags();
        if (c->isTrigger_) {
            o->setUserIndex(static_cast<int>(PhysicsObjectKind::Trigger));
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            flags |= owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
            o->setActivationState(DISABLE_DEACTIVATION);
        } else {
            o->setUserIndex(static_cast<int>(PhysicsObjectKind::StaticCollider));
            flags |= btCollisionObject::CF_STATIC_OBJECT;
        }
        o->setCollisionFlags(flags);
        o->setFriction(c->friction_);
        o->setRestitution(c->bounciness_);
        c->object_ = std::move(o);
        c->placedPosition_ = Vector3(NAN, NAN, NAN);
        PlaceStandalone(c);
        world.addCollisionObject(c->object_.get(), static_cast<int>(LayerBit(layer)),
                                 static_cast<int>(this->owner.settings().GetLayerCollisionMask(layer)));
    } else {
        owner->colliders_.push_back(c);
        owner->shapeDirty_ = true;
    }
}

void PhysicsWorldImpl::Detach(Collider* c) {
    if (!c->live_)
        return;
    if (c->object_) {
        world.removeCollisionObject(c->object_.get());
        c->object_.reset();
    }
    if (Rigidbody* rb = c->owner_) {
        auto it = std::find(rb->colliders_.begin(), rb->colliders_.end(), c);
        if (it != rb->colliders_.end()) {
            rb->colliders_.erase(it);
            if (rb->compound_ && c->shape_)
                rb->compound_->removeChildShape(c->shape_.get());
            rb->shapeDirty_ = true;
        }
    }
    c->childIndex_ = -1;
    c->owner_ = nullptr;
    c->live_ = false;
}

namespace {
// What the last collider sync found an entry of the list to be.
constexpr char kSweepVisit = 0, kSweepInactive = 1, kSweepStatic = 2;
}  // namespace

bool PhysicsWorldImpl::SweepStillHolds() const {
    return sweptStructure == StructureStamp::Current() && sweptList == colliderListChanges &&
           sweptKinds.size() == colliders.size();
}

bool PhysicsWorldImpl::StaticCollidersInSync() const {
    if (syncedStructure != StructureStamp::Current() || syncedBodies != ps::BodiesGeneration())
        return false;
    const std::uint64_t bodies = ps::BodiesGeneration();
    const std::uint64_t structure = StructureStamp::Current();
    const std::uint64_t poses = Transform::watchedPoseChanges();
    if (staticCheckHeld && staticCheckStructure == structure && staticCheckBodies == bodies &&
        staticCheckList == colliderListChanges && staticCheckPoses == poses)
        return true;
    staticCheckHeld = false;
    const bool swept = SweepStillHolds();
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        if (swept && sweptKinds[i] == kSweepInactive)
            continue;  // switched off at the last sync and still off
        const Collider* c = colliders[i];
        // A body's part, or a trigger riding on one: such a query never meets it, and it stays one
        // while the structure and the bodies stand still.
        if (c->live_ && c->owner_)
            continue;
        const bool want = c->enabled_ && ps::ActiveInHierarchy(c);
        if (!c->live_) {
            if (!want)
                continue;  // out of the world and staying out
            return false;
        }
        ps::WatchPose(c);
        if (!want || c->shapeDirty_ || ps::PoseStamp(c) != c->checkedPoseStamp_ || c->checkedBodies_ != bodies ||
            c->checkedOwner_ != c->owner_ || c->liveTrigger_ != c->isTrigger_ || ps::LayerOf(c) != c->layer_)
            return false;
    }
    staticCheckHeld = true;
    staticCheckStructure = structure;
    staticCheckBodies = bodies;
    staticCheckList = colliderListChanges;
    staticCheckPoses = poses;
    return true;
}

void PhysicsWorldImpl::SyncColliders() {
    const bool swept = SweepStillHolds();
    if (!swept) {
        sweptList = colliderListChanges;
        sweptKinds.assign(colliders.size(), kSweepVisit);
    }
    // Colliders of no body that the last sync left placed are passed over too while no body came
    // or went and none of their watched poses moved.
    const bool staticHeld = swept && sweptStaticHeld && sweptBodies == ps::BodiesGeneration() &&
                            sweptPoses == Transform::watchedPoseChanges();
    sweptStructure = StructureStamp::Current();
    for (size_t i = 0; i < colliders.size(); ++i) {
        const char kind = sweptKinds[i];
        if ((swept && kind == kSweepInactive) || (staticHeld && kind == kSweepStatic))
            continue;
        sweptKinds[i] = SyncCollider(colliders[i]);
    }
    sweptStaticHeld = true;
    sweptBodies = ps::BodiesGeneration();
    sweptPoses = Transform::watchedPoseChanges();
}

char PhysicsWorldImpl::SyncCollider(Collider* c) {
    const bool active = ps::ActiveInHierarchy(c);
    bool want = c->enabled_ && active;
    if (!want) {
        Detach(c);
        return active ? kSweepVisit : kSweepInactive;
    }
    // Placed, of no body: its pose is watched from here on, so a later sync can tell it stood still.
    auto placed = [&] {
        if (!c->live_ || c->owner_)
            return kSweepVisit;
        ps::WatchPose(c);
        ps::PoseStamp(c);
        return kSweepStatic;
    };
    // Nothing about a placed collider changed since its last check (most of a level's colliders
    // on most steps): no owner lookup, scale or pose work.
    const std::uint64_t stamp = ps::PoseStamp(c);
    const std::uint64_t bodies = ps::BodiesGeneration();
    if (c->live_ && !c->shapeDirty_ && stamp == c->checkedPoseStamp_ && bodies == c->checkedBodies_ &&
        c->checkedOwner_ == c->owner_ && (!c->owner_ || ps::ActiveInHierarchy(c->owner_)) &&
        c->liveTrigger_ == c->isTrigger_ && ps::LayerOf(c) == c->layer_)
        return placed();
    Rigidbody* owner = ps::FindOwnerBody(c);
    c->checkedPoseStamp_ = stamp;
    c->checkedBodies_ = bodies;
    c->checkedOwner_ = owner;
    if (owner && !ps::ActiveInHierarchy(owner))
        owner = nullptr;
    int layer = ps::LayerOf(c);
    Vector3 scale = ps::LossyScale(c);
    bool onBody = owner != nullptr;
    bool rebuild = c->shapeDirty_ || !SameVector(scale, c->builtScale_) || onBody != c->builtOnBody_;
    bool replace = rebuild || !c->live_ || owner != c->owner_ || c->liveTrigger_ != c->isTrigger_ ||
                   layer != c->layer_;
    if (replace) {
        Detach(c);
        if (rebuild || !c->shape_) {
            c->shape_ = c->BuildShape(scale, onBody, c->shapeOffset_, c->shapeRotation_);
            c->builtScale_ = scale;
            c->builtOnBody_ = onBody;
            c->shapeDirty_ = false;
        }
        if (!c->shape_)
            return placed();  // nothing to collide with yet (a mesh collider without a mesh)
        Attach(c, owner, layer);
    } else if (c->object_) {
        PlaceStandalone(c);
    } else if (owner && ps::ObjectOf(c) != ps::ObjectOf(owner)) {
        // A child collider moved relative to its body: the compound is rebuilt. The local
        // values between collider and body tell whether anything moved at all; the world-pose
        // comparison below alone would see rounding noise as movement whenever the body
        // moved, and rebuild bodies (dropping their contacts) for nothing. A collider on the
        // body's own object never moves relative to it.
        Vector3 sigPos, sigScale;
        Quaternion sigRot;
        ps::RelativeLocalChain(c, owner, sigPos, sigRot, sigScale);
        if (SameVector(sigPos, c->chainPosition_) && SameRotation(sigRot, c->chainRotation_) &&
            SameVector(sigScale, c->chainScale_))
            return placed();
        c->chainPosition_ = sigPos;
        c->chainRotation_ = sigRot;
        c->chainScale_ = sigScale;
        Vector3 bp, p;
        Quaternion bq, q;
        ps::GetWorldPose(owner, bp, bq);
        ps::GetWorldPose(c, p, q);
        Quaternion inv = Quaternion::Inverse(bq);
        Vector3 rel = inv * (p - bp);
        Quaternion relq = inv * q;
        if ((rel - c->placedPosition_).sqrMagnitude() > 1e-12f ||
            std::fabs(Quaternion::Dot(relq, c->placedRotation_)) < 1.0f - 1e-9f) {
            owner->shapeDirty_ = true;
        }
    }
    return placed();
}

void PhysicsWorldImpl::RebuildBody(Rigidbody* rb) {
    // Scene files write the mass field directly: hold it to SetMass's rule, since a mass of zero
    // would make Bullet treat the body as static.
    if (!(rb->mass_ > 0.0f))
        rb->mass_ = 1e-7f;
    if (!rb->body_) {
        rb->compound_ = std::make_unique<btCompoundShape>();
        btRigidBody::btRigidBodyConstructionInfo info(rb->mass_, nullptr, rb->compound_.get(),
                                                      btVector3(1, 1, 1));
        rb->body_ = std::make_unique<btRigidBody>(info);
        rb->body_->setUserIndex(static_cast<int>(PhysicsObjectKind::Body));
        rb->body_->setUserPointer(rb);
        rb->body_->setLinearVelocity(ToBt(rb->velocity_));
        rb->body_->setAngularVelocity(ToBt(rb->angularVelocity_));
    }
    btRigidBody* b = rb->body_.get();
    if (rb->inWorld_) {
        for (Joint* j : joints) {
            if (j->builtBody_ == rb || j->builtConnected_ == rb)
                RemoveJoint(j);
        }
        RemoveBody(rb);
    }
    btCompoundShape* compound = rb->compound_.get();
    for (int i = compound->getNumChildShapes() - 1; i >= 0; --i) compound->removeChildShapeByIndex(i);

    Vector3 bp;
    Quaternion bq;
    ps::GetWorldPose(rb, bp, bq);
    Quaternion inv = Quaternion::Inverse(bq);

    // Child poses in the body's frame; volumes and centres for the automatic centre of mass.
    float totalVolume = 0.0f;
    Vector3 weighted, plain;
    const size_t n = rb->colliders_.size();
    for (Collider* c : rb->colliders_) {
        Vector3 p;
        Quaternion q;
        ps::GetWorldPose(c, p, q);
        c->placedPosition_ = inv * (p - bp);
        c->placedRotation_ = inv * q;
        ps::RelativeLocalChain(c, rb, c->chainPosition_, c->chainRotation_, c->chainScale_);
        Vector3 childPos = c->placedPosition_ + c->placedRotation_ * c->shapeOffset_;
        Quaternion childRot = c->placedRotation_ * c->shapeRotation_;
        btVector3 mn, mx;
        c->shape_->getAabb(ToBt(childPos, childRot), mn, mx);
        Vector3 centre = FromBt((mn + mx) * 0.5f);
        float v = std::max(0.0f, c->Volume(c->builtScale_));
        totalVolume += v;
        weighted += centre * v;
        plain += centre;
    }
    if (rb->autoCenterOfMass_) {
        if (totalVolume > 0.0f)
            rb->centerOfMass_ = weighted / totalVolume;
        else if (n > 0)
            rb->centerOfMass_ = plain / static_cast<float>(n);
        else
            rb->centerOfMass_ = Vector3::zero();
    }
    const Vector3 com = rb->centerOfMass_;

    // Inertia about the centre of mass: each child's own inertia turned into body axes, moved by
    // the parallel-axis rule; the off-diagonal terms are dropped.
    double I[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    uint32_t group = 0, mask = 0;
    float minExtent = 1e30f;
    for (size_t k = 0; k < n; ++k) {
        Collider* c = rb->colliders_[k];
        Vector3 childPos = c->placedPosition_ + c->placedRotation_ * c->shapeOffset_ - com;
        Quaternion childRot = c->placedRotation_ * c->shapeRotation_;
        compound->addChildShape(ToBt(childPos, childRot), c->shape_.get());
        c->childIndex_ = static_cast<int>(k);
        group |= LayerBit(c->layer_);
        mask |= owner.settings().GetLayerCollisionMask(c->layer_);

        float v = std::max(0.0f, c->Volume(c->builtScale_));
        float m = totalVolume > 0.0f ? rb->mass_ * v / totalVolume : rb->mass_ / static_cast<float>(n);
        btVector3 local(0, 0, 0);
        c->shape_->calculateLocalInertia(m, local);
        btMatrix3x3 R(ToBt(childRot));
        btMatrix3x3 D(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
        btMatrix3x3 Ib = R * D * R.transpose();
        double d[3] = {childPos.x, childPos.y, childPos.z};
        double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        for (int r = 0; r < 3; ++r)
            for (int s = 0; s < 3; ++s) I[r][s] += Ib[r][s] + m * ((r == s ? dd : 0.0) - d[r] * d[s]);
        btVector3 mn, mx;
        c->shape_->getAabb(ToBt(childPos, childRot), mn, mx);
        btVector3 ext = mx - mn;
        minExtent = std::min(minExtent, static_cast<float>(std::min(ext.x(), std::min(ext.y(), ext.z()))));
    }
    if (n == 0) {
        float i = rb->mass_ / 6.0f;  // a unit cube's, so a body without colliders still turns sanely
        I[0][0] = I[1][1] = I[2][2] = i;
        int layer = ps::LayerOf(rb);
        group = LayerBit(layer);
        mask = owner.settings().GetLayerCollisionMask(layer);
    }
    rb->inertia_ =
        Vector3(static_cast<float>(std::max(I[0][0], 1e-6)), static_cast<float>(std::max(I[1][1], 1e-6)),
                static_cast<float>(std::max(I[2][2], 1e-6)));
    compound->recalculateLocalAabb();

    // Mass, flags, gravity.
    int flags = b->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb->isKinematic_) {
        b->setMassProps(0, btVector3(0, 0, 0));
        b->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        b->setMassProps(rb->mass_, ToBt(rb->inertia_));
        b->setCollisionFlags(flags);
    }
    b->setDamping(0, 0);  // drag is applied by the world, in the engine's own form
    b->setSleepingThresholds(0.1f, 0.1f);
    if (n > 0) {
        b->setFriction(rb->colliders_[0]->friction_);
        b->setRestitution(rb->colliders_[0]->bounciness_);
        // Fast bodies sweep so they do not tunnel through thin walls.
        if (minExtent < 1e29f) {
            b->setCcdMotionThreshold(minExtent * 0.5f);
            b->setCcdSweptSphereRadius(minExtent * 0.2f);
        }
    }
    btTransform t = CenterOfMassPose(bp, bq, com);
    b->setWorldTransform(t);
    b->setInterpolationWorldTransform(t);
    rb->syncedPosition_ = bp;
    rb->syncedRotation_ = bq;
    world.addRigidBody(b, static_cast<int>(group), static_cast<int>(mask));
    if (rb->useGravity_ && !rb->isKinematic_) {
        b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(ToBt(owner.settings().gravity));
    } else {
        b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(btVector3(0, 0, 0));
    }
    if (rb->isKinematic_) {
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b->forceActivationState(ACTIVE_TAG);
        b->activate(true);
    }
    b->updateInertiaTensor();
    rb->inWorld_ = true;
    rb->shapeDirty_ = false;
    ++rb->generation_;
}

void PhysicsWorldImpl::RemoveJoint(Joint* j) {
    if (!j->live_)
        return;
    world.removeConstraint(j->constraint_.get());
    j->constraint_.reset();
    j->live_ = false;
}

void PhysicsWorldImpl::BuildJoint(Joint* j) {
    Rigidbody* a = ps::BodyOnObject(j);
    Rigidbody* conn = j->connectedBody_;
    Vector3 pa;
    Quaternion qa;
    ps::GetWorldPose(a, pa, qa);
    Vector3 anchorA = Vector3::Scale(j->anchor_, ps::LossyScale(a));

    Vector3 x = j->axis_.normalized();
    if (x.sqrMagnitude() < 0.5f)
        x = Vector3::right();
    Vector3 y = j->FrameSecondaryAxis();
    y = (y - x * Vector3::Dot(x, y)).normalized();
    if (y.sqrMagnitude() < 0.5f) {
        Vector3 alt = std::fabs(x.y) < 0.9f ? Vector3::up() : Vector3::forward();
        y = (alt - x * Vector3::Dot(x, alt)).normalized();
    }
    Vector3 z = Vector3::Cross(x, y);
    btMatrix3x3 basisA = Basis(x, y, z);
    btTransform frameA(basisA, ToBt(anchorA - a->centerOfMass_));
    Vector3 worldAnchor = pa + qa * anchorA;
    // A captured rest orientation stands in for the bodies' present one (only their relative
    // rotation matters to the connected frame).
    const Quaternion restA = j->hasRestRotation_ ? j->restRotation_ : qa;
    btMatrix3x3 worldBasis = btMatrix3x3(ToBt(restA)) * basisA;

    btRigidBody* bodyB;
    btTransform frameB;
    if (conn) {
        Vector3 pb;
        Quaternion qb;
        ps::GetWorldPose(conn, pb, qb);
        Vector3 sb = ps::LossyScale(conn);
        if (j->autoConfigureConnectedAnchor_) {
            Vector3 local = Quaternion::Inverse(qb) * (worldAnchor - pb);
            j->connectedAnchor_ = Vector3(sb.x != 0 ? local.x / sb.x : 0, sb.y != 0 ? local.y / sb.y : 0,
                                          sb.z != 0 ? local.z / sb.z : 0);
        }
        Vector3 anchorB = Vector3::Scale(j->connectedAnchor_, sb);
        const Quaternion restB = j->hasRestRotation_ ? j->restConnectedRotation_ : qb;
        frameB =
            btTransform(btMatrix3x3(ToBt(restB)).transpose() * worldBasis, ToBt(anchorB - conn->centerOfMass_));
        bodyB = conn->body_.get();
    } else {
        if (j->autoConfigureConnectedAnchor_)
            j->connectedAnchor_ = worldAnchor;
        frameB = btTransform(worldBasis, ToBt(j->connectedAnchor_));
        bodyB = &btTypedConstraint::getFixedBody();
    }
    j->constraint_ =
        std::make_unique<btGeneric6DofSpring2Constraint>(*a->body_, *bodyB, frameA, frameB, RO_XYZ);
    if (!j->feedback_)
        j->feedback_ = std::make_unique<btJointFeedback>();
    j->constraint_->setJointFeedback(j->feedback_.get());
    j->constraint_->enableFeedback(true);
    j->ApplySettings(*j->constraint_);
    world.addConstraint(j->constraint_.get(), !j->enableCollision_);
    a->body_->activate(true);
    if (conn)
        conn->body_->activate(true);
    j->live_ = true;
    j->dirty_ = false;
    j->builtBody_ = a;
    j->builtConnected_ = conn;
    j->builtGenerationA_ = a->generation_;
    j->builtGenerationB_ = conn ? conn->generation_ : 0;
}

void PhysicsWorldImpl::SyncJoints() {
    for (Joint* j : joints) {
        Rigidbody* a = ps::BodyOnObject(j);
        Rigidbody* conn = j->connectedBody_;
        // A joint marked for destruction stops acting now, not at the end of the frame, which may
        // be several steps away.
        bool want = !j->broken_ && !j->IsMarkedForDestroy() && ps::ActiveInHierarchy(j) && a && a->inWorld_ &&
                    (!conn || conn->inWorld_) && a != conn;
        if (!want) {
            RemoveJoint(j);
            continue;
        }
        if (j->live_ &&
            (j->dirty_ || a != j->builtBody_ || conn != j->builtConnected_ ||
             a->generation_ != j->builtGenerationA_ || (conn && conn->generation_ != j->builtGenerationB_))) {
            RemoveJoint(j);
        }
        if (!j->live_)
            BuildJoint(j);
    }
}

void PhysicsWorldImpl::BeforeStep(float dt) {
    for (Rigidbody* rb : bodies) {
        if (!rb->inWorld_)
            continue;
        btRigidBody* b = rb->body_.get();
        const btTransform current = b->getWorldTransform();
        if (rb->isKinematic_) {
            // Bullet derives a kinematic body's velocity from its last pose to its new one, so the
            // body sweeps to its target during the step and pushes what is in its way.
            b->setInterpolationWorldTransform(current);
            if (rb->hasMoveTarget_ || rb->hasRotateTarget_) {
                Vector3 p = rb->hasMoveTarget_ ? rb->moveTarget_ : rb->syncedPosition_;
                Quaternion q = rb->hasRotateTarget_ ? rb->rotateTarget_.normalized() : rb->syncedRotation_;
                b->setWorldTransform(CenterOfMassPose(p, q, rb->centerOfMass_));
                btVector3 v, w;
                btTransformUtil::calculateVelocity(current, b->getWorldTransform(), dt, v, w);
                rb->preStepVelocity_ = FromBt(v);
                rb->preStepAngularVelocity_ = FromBt(w);
            } else {
                rb->preStepVelocity_ = Vector3::zero();
                rb->preStepAngularVelocity_ = Vector3::zero();
            }
            rb->preStepCenterOfMass_ = FromBt(current.getOrigin());
            rb->force_ = rb->torque_ = rb->impulse_ = rb->angularImpulse_ = Vector3::zero();
            continue;
        }
        if (rb->hasMoveTarget_ || rb->hasRotateTarget_) {
            Vector3 p = rb->hasMoveTarget_ ? rb->moveTarget_ : rb->syncedPosition_;
            Quaternion q = rb->hasRotateTarget_ ? rb->rotateTarget_.normalized() : rb->syncedRotation_;
            btTransform t = CenterOfMassPose(p, q, rb->centerOfMass_);
            b->setWorldTransform(t);
            b->setInterpolationWorldTransform(t);
            b->activate(true);
            rb->hasMoveTarget_ = rb->hasRotateTarget_ = false;
        }
        btVector3 v = b->getLinearVelocity();
        btVector3 w = b->getAngularVelocity();
        v *= 1.0f / (1.0f + rb->drag_ * dt);
        w *= 1.0f / (1.0f + rb->angularDrag_ * dt);
        bool push = rb->impulse_.sqrMagnitude() > 0.0f || rb->angularImpulse_.sqrMagnitude() > 0.0f ||
                    rb->force_.sqrMagnitude() > 0.0f || rb->torque_.sqrMagnitude() > 0.0f;
        if (push) {
            v += ToBt(rb->impulse_) * b->getInvMass();
            w += b->getInvInertiaTensorWorld() * ToBt(rb->angularImpulse_);
            b->applyCentralForce(ToBt(rb->force_));
            b->applyTorque(ToBt(rb->torque_));
            b->activate(true);
            rb->force_ = rb->torque_ = rb->impulse_ = rb->angularImpulse_ = Vector3::zero();
        }
        if (b->isActive()) {
            b->setLinearVelocity(v);
            b->setAngularVelocity(w);
        }
        // A NaN handed in by game code (a velocity, a force) is caught before the solver can pass it
        // to every body in contact.
        if (Diverged(*b))
            PutBack(*rb);
        rb->preStepVelocity_ = FromBt(b->getLinearVelocity());
        rb->preStepAngularVelocity_ = FromBt(b->getAngularVelocity());
        rb->preStepCenterOfMass_ = FromBt(b->getCenterOfMassPosition());
    }
}

bool PhysicsWorldImpl::Diverged(const btRigidBody& b) {
    // Non-finite, or so far or so fast that the next step's sums would be: either way the body would
    // drag every body it touches (through the solver) into the same state.
    const btTransform& t = b.getWorldTransform();
    const btVector3 o = t.getOrigin(), v = b.getLinearVelocity(), w = b.getAngularVelocity();
    const btVector3 f = b.getTotalForce(), m = b.getTotalTorque();
    const btQuaternion r = t.getRotation();
    const float values[] = {o.x(), o.y(), o.z(), v.x(), v.y(), v.z(), w.x(), w.y(), w.z(), f.x(),
                            f.y(), f.z(), m.x(), m.y(), m.z(), r.x(), r.y(), r.z(), r.w()};
    for (float x : values)
        if (!std::isfinite(x))
            return true;
    return o.length2() > kMaxDistance * kMaxDistance || v.length2() > kMaxSpeed * kMaxSpeed;
}

void PhysicsWorldImpl::PutBack(Rigidbody& rb) {
    ++divergedSteps;
    if (!rb.reportedDiverged_) {
        rb.reportedDiverged_ = true;
        Log::Error("Physics: the body \"{}\" went non-finite or out of range in a step; put back at its last "
                   "good pose, at rest (reported once per body)",
                   rb.gameObject() ? rb.gameObject()->name() : std::string("?"));
    }
    // The pose the scene last received from this body; it was checked when it was written.
    Vector3 p = rb.syncedPosition_;
    Quaternion q = rb.syncedRotation_;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(q.x) ||
        !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) {
        p = Vector3::zero();
        q = Quaternion::identity();
    }
    btRigidBody* b = rb.body_.get();
    const btTransform t = CenterOfMassPose(p, q, rb.centerOfMass_);
    b->setWorldTransform(t);
    b->setInterpolationWorldTransform(t);
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    b->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    b->clearForces();
    rb.force_ = rb.torque_ = rb.impulse_ = rb.angularImpulse_ = Vector3::zero();
    rb.velocity_ = rb.angularVelocity_ = Vector3::zero();
    // Cached contact points of the broken step would feed the solver the same values again.
    if (btBroadphaseProxy* proxy = b->getBroadphaseHandle())
        world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(proxy, world.getDispatcher());
    ps::SetWorldPose(&rb, p, q);
    ps::GetWorldPose(&rb, rb.syncedPosition_, rb.syncedRotation_);
}

void PhysicsWorldImpl::AfterStep(float dt) {
    (void)dt;
    for (Rigidbody* rb : bodies) {
        if (!rb->inWorld_)
            continue;
        btRigidBody* b = rb->body_.get();
        if (rb->isKinematic_) {
            if (!rb->hasMoveTarget_ && !rb->hasRotateTarget_)
                continue;
            rb->hasMoveTarget_ = rb->hasRotateTarget_ = false;
        } else {
            if (!b->isActive())
                continue;
            btVector3 w = b->getAngularVelocity();
            float wl = w.length();
            if (wl > rb->maxAngularVelocity_ && wl > 0.0f)
                b->setAngularVelocity(w * (rb->maxAngularVelocity_ / wl));
        }
        if (!rb->isKinematic_ && Diverged(*b)) {
            PutBack(*rb);
            continue;
        }
        const btTransform& t = b->getWorldTransform();
        Quaternion q = FromBt(t.getRotation());
        Vector3 p = FromBt(t.getOrigin()) - q * rb->centerOfMass_;
        ps::SetWorldPose(rb, p, q);
        ps::GetWorldPose(rb, rb->syncedPosition_, rb->syncedRotation_);
    }
}

}  // namespace engine
