/*
 * Keeps a body's settings and pending motion next to its Bullet object. While the body is live in
 * the world, pose and velocity are read from Bullet; otherwise they come from the component's own
 * fields or the object's transform. Forces, torques and move targets are just stored here for the
 * next world step. Changes to the centre of mass or kinematic mode set shapeDirty_ rather than
 * rebuild anything on the spot. Awake registers the body with the world, and both OnDestroy and
 * the destructor unregister it.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/FieldCheck.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SceneAccess.h"

namespace engine {

namespace ps = physics_scene;

ENGINE_REGISTER_COMPONENT(Rigidbody)

namespace {
// A Bullet body can exist while it is out of the world, so both conditions are needed before its
// state counts as current.
bool Live(const std::unique_ptr<btRigidBody>& b, bool inWorld) {
    return b && inWorld;
}
}  // namespace

Rigidbody::Rigidbody() = default;

// Members are destroyed after this body runs, so the world lets go of the component while body_
// and compound_ still exist.
Rigidbody::~Rigidbody() {
    PhysicsWorld::Instance().Unregister(this);
}

void Rigidbody::CheckValues(FieldCheck& check) const {
    // Outside these the solver's sums overflow or lose every digit against the bodies it meets
    // (1e-45 kg or 1e20 kg both give NaN from the first step). Drag beyond 1000/s stops any body
    // in a step anyway.
    check.Range("mass", mass_, 1e-3, 1e6, "kg");
    check.Range("drag", drag_, 0.0, 1e3, "1/s");
    check.Range("angularDrag", angularDrag_, 0.0, 1e3, "1/s");
    check.Range("maxAngularVelocity", maxAngularVelocity_, 0.0, 1e4, "rad/s");
}

void Rigidbody::Awake() {
    PhysicsWorld::Instance().Register(this);
}

void Rigidbody::OnDestroy() {
    PhysicsWorld::Instance().Unregister(this);
}

void Rigidbody::SetMass(float kg) {
    // Written as a negated comparison so that NaN, which fails every comparison, takes the
    // fallback along with zero and negative values.
    if (!(kg > 0.0f))
        kg = 1e-7f;  // a body needs some mass; zero would make it static in Bullet
    if (kg == mass_)
        return;
    // Inertia scales with mass for the same shapes.
    float ratio = kg / mass_;
    // The ratio is taken before mass_ is overwritten: going from 2 kg to 6 kg gives 3, and an
    // inertia of (1, 1, 1) becomes (3, 3, 3).
    mass_ = kg;
    inertia_ *= ratio;
    if (Live(body_, inWorld_) && !isKinematic_) {
        body_->setMassProps(mass_, ToBt(inertia_));
        // setMassProps changes the inverse inertia in body axes; the world-space tensor the solver
        // uses has to be recomputed from it.
        body_->updateInertiaTensor();
    }
}

void Rigidbody::SetDrag(float d) {
    // fmax returns the other operand when one is NaN, so NaN ends up as 0 just as a negative drag
    // does.
    drag_ = std::fmax(0.0f, d);
}
void Rigidbody::SetAngularDrag(float d) {
    angularDrag_ = std::fmax(0.0f, d);
}
void Rigidbody::SetMaxAngularVelocity(float w) {
    maxAngularVelocity_ = std::fmax(0.0f, w);
}

Vector3 Rigidbody::centerOfMass() const {
    return centerOfMass_;
}

void Rigidbody::SetCenterOfMass(Vector3 local) {
    autoCenterOfMass_ = false;
    centerOfMass_ = local;
    shapeDirty_ = true;
}

void Rigidbody::ResetCenterOfMass() {
    autoCenterOfMass_ = true;
    shapeDirty_ = true;
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (Live(body_, inWorld_) && !shapeDirty_)
        return FromBt(body_->getCenterOfMassPosition());
    return position() + rotation() * centerOfMass_;
}

Vector3 Rigidbody::inertiaTensor() const {
    return inertia_;
}

Vector3 Rigidbody::velocity() const {
    return Live(body_, inWorld_) ? FromBt(body_->getLinearVelocity()) : velocity_;
}

// The field is written even for a live body. A zero velocity does not wake a sleeping body; a
// non-zero one must, or Bullet would leave it where it sleeps.
void Rigidbody::SetVelocity(Vector3 v) {
    velocity_ = v;
    if (body_) {
        body_->setLinearVelocity(ToBt(v));
        if (v.sqrMagnitude() > 0.0f && inWorld_)
            body_->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    return Live(body_, inWorld_) ? FromBt(body_->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    float m = w.magnitude();
    // Scales the whole vector, so the axis is kept: with a limit of 7, (0, 14, 0) is halved to (0,
    // 7, 0).
    if (m > maxAngularVelocity_ && m > 0.0f)
        w *= maxAngularVelocity_ / m;
    angularVelocity_ = w;
    if (body_) {
        body_->setAngularVelocity(ToBt(w));
        if (w.sqrMagnitude() > 0.0f && inWorld_)
            body_->activate(true);
    }
}

void Rigidbody::SetIsKinematic(bool k) {
    if (k == isKinematic_)
        return;
    isKinematic_ = k;
    if (k) {
        velocity_ = angularVelocity_ = Vector3::zero();
    } else if (body_) {
        // Leaving kinematic mode starts from rest.
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
    }
    // A pending target is swept to in one mode and placed in the other, so it does not carry over
    // a switch.
    hasMoveTarget_ = hasRotateTarget_ = false;
    shapeDirty_ = true;  // mass, flags and contact filtering change
}

void Rigidbody::SetUseGravity(bool g) {
    if (g == useGravity_)
        return;
    useGravity_ = g;
    if (Live(body_, inWorld_) && !isKinematic_) {
        if (g) {
            // The flag and the body's gravity change together: Bullet hands the world's gravity to
            // bodies without this flag, and would otherwise overwrite the zero set below.
            body_->setFlags(body_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body_->setGravity(ToBt(PhysicsWorld::Instance().settings().gravity));
        } else {
            body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body_->setGravity(btVector3(0, 0, 0));
        }
        // A sleeping body would not react to the change until something else woke it.
        body_->activate(true);
    }
}

Vector3 Rigidbody::position() const {
    if (Live(body_, inWorld_)) {
        const btTransform& t = body_->getWorldTransform();
        // Bullet's transform sits at the centre of mass, so the rotated offset is taken off to get
        // the object's origin. Unrotated, with the centre at (0, 0.5, 0) and Bullet's origin at y
        // = 2, the object is at y = 1.5. Teleport does the reverse.
        return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * centerOfMass_;
    }
    Vector3 p;
    Quaternion q;
    ps::GetWorldPose(this, p, q);
    return p;
}

Quaternion Rigidbody::rotation() const {
    if (Live(body_, inWorld_))
        return FromBt(body_->getWorldTransform().getRotation());
    Vector3 p;
    Quaternion q;
    ps::GetWorldPose(this, p, q);
    return q;
}

void Rigidbody::Teleport(Vector3 p, Quaternion q) {
    ps::SetWorldPose(this, p, q);
    if (Live(body_, inWorld_)) {
        btTransform t = ToBt(p + q * centerOfMass_, q);
        body_->setWorldTransform(t);
        // Bullet keeps a separate interpolation pose that setWorldTransform leaves alone; without
        // this it would still hold the old place.
        body_->setInterpolationWorldTransform(t);
        // Read back from the transform instead of copied from p and q, so rounding there is not
        // later taken for a move by game code.
        ps::GetWorldPose(this, syncedPosition_, syncedRotation_);
        // A body put somewhere new must not sleep on where it was (a car reset off its roof would
        // hang in the air).
        body_->activate(true);
    }
}

void Rigidbody::SetPosition(Vector3 p) {
    Teleport(p, rotation());
    // A pending rotation target survives; SetRotation likewise drops just its own.
    hasMoveTarget_ = false;
}

void Rigidbody::SetRotation(Quaternion q) {
    Teleport(position(), q.normalized());
    hasRotateTarget_ = false;
}

void Rigidbody::MovePosition(Vector3 target) {
    moveTarget_ = target;
    hasMoveTarget_ = true;
}

void Rigidbody::MoveRotation(Quaternion target) {
    rotateTarget_ = target;
    hasRotateTarget_ = true;
}

// The four modes reduce to two sums: force_ acts over the step, impulse_ at once. Modes that
// ignore mass are multiplied by the mass at the time of the call, so an acceleration of 3 m/s² on
// 2 kg adds 6 N. Non-finite input is dropped because a single NaN would spoil the whole sum.
void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
    if (isKinematic_ || !f.IsFinite())
        return;
    switch (mode) {
        case ForceMode::Force:
            force_ += f;
            break;
        case ForceMode::Acceleration:
            force_ += f * mass_;
            break;
        case ForceMode::Impulse:
            impulse_ += f;
            break;
        case ForceMode::VelocityChange:
            impulse_ += f * mass_;
            break;
    }
}

void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) {
    AddForce(rotation() * f, mode);
}

void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
    if (isKinematic_ || !t.IsFinite())
        return;
    // The mass-independent modes scale by the inertia about the torque's axis.
    auto scaleByInertia = [this](Vector3 v) {
        // inertia_ is a diagonal in body axes, so the world vector is turned into them, scaled and
        // turned back. With inertia (1, 4, 1) and the body turned 90° about z, a torque along
        // world x lies on the body's y axis and is scaled by 4.
        Quaternion q = rotation();
        Vector3 local = Quaternion::Inverse(q) * v;
        return q * Vector3::Scale(local, inertia_);
    };
    switch (mode) {
        case ForceMode::Force:
            torque_ += t;
            break;
        case ForceMode::Acceleration:
            torque_ += scaleByInertia(t);
            break;
        case ForceMode::Impulse:
            angularImpulse_ += t;
            break;
        case ForceMode::VelocityChange:
            angularImpulse_ += scaleByInertia(t);
            break;
    }
}

void Rigidbody::AddRelativeTorque(Vector3 t, ForceMode mode) {
    AddTorque(rotation() * t, mode);
}

void Rigidbody::AddForceAtPosition(Vector3 f, Vector3 worldPoint, ForceMode mode) {
    if (isKinematic_ || !f.IsFinite() || !worldPoint.IsFinite())
        return;
    // The arm runs from the centre of mass, not the object's origin. An arm of (0, 0, 2) and a
    // force of (3, 0, 0) give a torque of (0, 6, 0).
    Vector3 r = worldPoint - worldCenterOfMass();
    Vector3 t = Vector3::Cross(r, f);
    switch (mode) {
        case ForceMode::Force:
            force_ += f;
            torque_ += t;
            break;
        case ForceMode::Acceleration:
            force_ += f * mass_;
            // Scaled by mass, unlike in AddTorque: this is the arm crossed with the real force f *
            // mass_, so inertia has no part in it.
            torque_ += t * mass_;
            break;
        case ForceMode::Impulse:
            impulse_ += f;
            angularImpulse_ += t;
            break;
        case ForceMode::VelocityChange:
            impulse_ += f * mass_;
            angularImpulse_ += t * mass_;
            break;
    }
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    // Linear velocity plus spin crossed with the arm: spinning at (0, 2, 0), a point 3 m along z
    // from the centre moves at an extra (6, 0, 0).
    return velocity() + Vector3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::GetRelativePointVelocity(Vector3 localPoint) const {
    return GetPointVelocity(position() + rotation() * localPoint);
}

void Rigidbody::Sleep() {
    if (!Live(body_, inWorld_) || isKinematic_)
        return;
    // Velocities are cleared first so that the body does not resume its old motion when woken.
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (Live(body_, inWorld_))
        body_->activate(true);
}

bool Rigidbody::IsSleeping() const {
    if (!Live(body_, inWorld_) || isKinematic_)
        return false;
    return body_->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
