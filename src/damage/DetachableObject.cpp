/*
 * Takes a vehicle part through two stages: loose, on a rigidbody of its own that normally hangs
 * from a hinge, then detached, with no parent. Start records the colliders, pose, parent and
 * usable hinges that the later stages and RestoreObject read. Damage enters through SetDamageForce
 * and leads to SetAsLoose; from then on Update steers the hinge spring by vehicle speed and
 * decides when to call Detach, which a breaking joint also calls. isLoose_ and isDetached_ mark
 * the stage and turn repeated calls into no-ops until RestoreObject clears them.
 */
#include "src/damage/DetachableObject.h"

#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "src/damage/DamageableObject.h"
#include "src/damage/VehicleDamageController.h"
#include "src/foundation/TransformExtensions.h"
#include "src/vehicles/VehicleController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(DetachableObject)

namespace {
// The hinge point may wander this far (squared, m²) from its place on the body before it tears.
constexpr float kMaxSqrStretch = 0.25f;
// Compared with a squared length, so an axis of 0.001 or shorter counts as missing.
constexpr float kTinyAxis = 1e-6f;
}  // namespace

void DetachableObject::Start() {
    started_ = true;
    tr_ = transform();
    for (DamageableObject* part : GetComponentsInChildren<DamageableObject>()) destroyableChilds_.emplace_back(part);
    for (engine::Collider* c : GetComponentsInChildren<engine::Collider>(true))
        collidersWithState_.emplace_back(c, c->enabled());

    parentBody_ = TransformExtensions::GetTopmostParentComponent<engine::Rigidbody>(tr_.get());
    damageController_ = GetComponentInParent<VehicleDamageController>();
    if (damageController_)
        vehicle_ = damageController_->GetComponent<VehicleController>();

    initialPos_ = tr_->localPosition();
    initialRot_ = tr_->localRotation();
    initialParent_ = tr_->parent();

    // Keeps indices into Joints rather than copies, so a hinge can be drawn from the valid entries
    // alone.
    for (std::size_t i = 0; i < Joints.size(); ++i) {
        if (Joints[i].hingeAxis.sqrMagnitude() > kTinyAxis) {
            usableJoints_.push_back(static_cast<int>(i));
            continue;
        }
        engine::Log::Error("[{0}] DetachableObject: Joints[{1}] has no hingeAxis; that hinge is never used",
                           gameObject()->name(), i);
    }

    // Comes last because SetAsLoose needs the parent body, the colliders and the usable hinges
    // gathered above.
    looseHealth_ = LooseForce;
    if (LooseForce == 0.0f)
        SetAsLoose();
}

void DetachableObject::SetDamageForce(float force) {
    if (isLoose_ || LooseForce <= 0.0f)
        return;
    // With LooseForce 1, forces of 0.4, 0.4 and 0.3 leave 0.6, 0.2 and then -0.1, so the third
    // loosens the part. Without UseLoseHealth none of them would, as each is below 1.
    if (UseLoseHealth) {
        looseHealth_ -= force;
        if (looseHealth_ <= 0.0f)
            SetAsLoose();
    } else if (force >= LooseForce) {
        SetAsLoose();
    }
}

void DetachableObject::SetAsLoose() {
    if (isLoose_)
        return;
    isLoose_ = true;
    engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
    // A restore earlier in the same frame may have left a body that is still present but about to
    // go; the loose part needs one that lasts.
    if (!body || body->IsMarkedForDestroy())
        body = gameObject()->AddComponent<engine::Rigidbody>();
    rb_ = body;
    body->SetIsKinematic(false);
    body->SetMass(Mass);
    body->SetDrag(Drag);
    body->SetAngularDrag(AngularDrag);

    if (DisableCollidersBeetwenLoseAndDetach)
        for (auto& [collider, enabled] : collidersWithState_)
            if (collider)
                collider->SetEnabled(false);

    engine::Rigidbody* parent = parentBody_.get();
    if (!parent) {
        tr_->SetParent(nullptr, true);
        return;
    }
    parent->SetMass(parent->mass() - Mass);
    // Takes the car's speed at this very point, its spin included, so the part does not jerk
    // against the hinge at the start.
    body->SetVelocity(parent->GetPointVelocity(tr_->position()));
    body->SetAngularVelocity(parent->angularVelocity());

    if (usableJoints_.empty())
        return;  // nothing to hang on: it comes off on its next frame
    chosenJoint_ = Joints[static_cast<std::size_t>(
        usableJoints_[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(usableJoints_.size())))])];

    auto* hinge = gameObject()->AddComponent<engine::HingeJoint>();
    hinge_ = hinge;
    hinge->SetAutoConfigureConnectedAnchor(false);
    hinge->SetConnectedBody(parent);
    hinge->SetAnchor(chosenJoint_.hingeAnchor);
    hinge->SetAxis(chosenJoint_.hingeAxis);
    // Where the hinge point sits on the body now, in the body's own space.
    hinge->SetConnectedAnchor(
        parent->transform()->InverseTransformPoint(tr_->TransformPoint(chosenJoint_.hingeAnchor)));
    hinge->SetEnableCollision(false);
    hinge->SetUseLimits(chosenJoint_.useLimits);
    hinge->SetLimits({chosenJoint_.minLimit, chosenJoint_.maxLimit, chosenJoint_.bounciness});
    hinge->SetUseSpring(chosenJoint_.useSpring);
    hinge->SetSpring({chosenJoint_.springForce, chosenJoint_.springDamper, chosenJoint_.springTargetPosition});
    hinge->SetBreakForce(BreakForce);
    // Leaves BreakForce as the one limit at which the joint itself gives way.
    hinge->SetBreakTorque(std::numeric_limits<float>::infinity());

    // Remembers the hinge point in the parent's space, where it stays put while the car moves;
    // Stretched measures from it.
    if (engine::Transform* p = tr_->parent())
        onStartJointPos_ = p->InverseTransformPoint(tr_->TransformPoint(chosenJoint_.hingeAnchor));
}

// A missing hinge counts as stretched, which is how Update drops a loose part that never got one.
// With a hinge, a gap of 0.4 m gives 0.16 and holds, while 0.6 m gives 0.36 and tears.
bool DetachableObject::Stretched() const {
    const engine::HingeJoint* hinge = hinge_.get();
    if (!hinge)
        return true;
    const engine::Transform* p = tr_->parent();
    if (!p)
        return false;
    const engine::Vector3 home = p->TransformPoint(onStartJointPos_);
    return (home - tr_->TransformPoint(hinge->anchor())).sqrMagnitude() > kMaxSqrStretch;
}

void DetachableObject::Update() {
    if (!isLoose_ || isDetached_)
        return;
    // Runs once per loosening, on the first Update after it; RestoreObject clears the flag so the
    // next loosening kills the parts again.
    if (!childsIsDestroyed_) {
        childsIsDestroyed_ = true;
        for (const engine::Ref<DamageableObject>& part : destroyableChilds_)
            if (part)
                part->Kill();
    }
    const bool stretched = Stretched();
    engine::HingeJoint* hinge = hinge_.get();
    if (!hinge || !chosenJoint_.UseDetachSpeed) {
        if (stretched)
            Detach();
        return;
    }
    const float speed = vehicle_ ? vehicle_->CurrentSpeed : 0.0f;
    // The spring force slides from springForce to springForceMaxSpeed. At speed 15 with
    // maxDetachSpeed 20, a is 0.75, so forces of 10 and 50 give 40. A zero maxDetachSpeed keeps a
    // at 0 instead of dividing by it.
    const float a =
        chosenJoint_.maxDetachSpeed != 0.0f ? engine::Mathf::Clamp01(speed / chosenJoint_.maxDetachSpeed) : 0.0f;
    // Negative only when the vehicle's direction opposes the joint's carDirection; zero on either
    // side counts as matching.
    const int p = chosenJoint_.carDirection * (vehicle_ ? vehicle_->VehicleDirection() : 0);
    engine::JointSpring spring = hinge->spring();
    spring.spring =
        chosenJoint_.springForce + a * (chosenJoint_.springForceMaxSpeed - chosenJoint_.springForce);
    spring.targetPosition = p >= 0 ? chosenJoint_.springTargetPositionMaxSpeed : chosenJoint_.springTargetPosition;
    hinge->SetSpring(spring);
    hinge->SetUseSpring(true);
    // Time adds up only over unbroken frames above the speed limit in a matching direction; one
    // frame outside that starts the count again. Stretching detaches in either case.
    if (speed > chosenJoint_.maxDetachSpeed && p >= 0) {
        detachTimer_ += engine::Time::deltaTime();
        if (detachTimer_ >= chosenJoint_.DetachTime || stretched)
            Detach();
    } else {
        detachTimer_ = 0.0f;
        if (stretched)
            Detach();
    }
}

void DetachableObject::OnJointBreak(float breakForce) {
    (void)breakForce;
    Detach();
}

void DetachableObject::Detach() {
    if (isDetached_)
        return;
    // Stops further updates of this component; RestoreObject enables it again.
    SetEnabled(false);
    isDetached_ = true;
    if (engine::HingeJoint* hinge = hinge_.get()) {
        engine::Destroy(hinge);
        hinge_ = nullptr;
        if (rb_)
            rb_->SetVelocity(rb_->velocity() * 0.5f);
    }
    // Switches on all recorded colliders, even those that were off at Start; RestoreObject brings
    // back their recorded states.
    for (auto& [collider, enabled] : collidersWithState_)
        if (collider)
            collider->SetEnabled(true);
    tr_->SetParent(nullptr, true);
}

void DetachableObject::OnCollisionEnter(const engine::Collision& collision) {
    if (!isLoose_ || isDetached_)
        return;
    // A hanging part still belongs to the car: its knocks dent the car and sound like the car's.
    if (damageController_)
        damageController_->OnCollision(collision, false);
    if (vehicle_)
        vehicle_->OnCollisionEnter(collision);
}

void DetachableObject::RestoreObject() {
    if (!started_)
        return;  // never moved yet
    if (engine::HingeJoint* hinge = hinge_.get())
        engine::Destroy(hinge);
    hinge_ = nullptr;
    // With LooseForce 0 the body is kept, because SetAsLoose at the end takes it up again.
    if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>(); body && LooseForce > 0.0f) {
        // Held still until it is gone at the end of the frame, so it cannot drag the part meanwhile.
        body->SetIsKinematic(true);
        engine::Destroy(body);
    }
    rb_ = nullptr;
    SetEnabled(true);
    isLoose_ = false;
    childsIsDestroyed_ = false;
    detachTimer_ = 0.0f;
    tr_->SetParent(initialParent_.get(), false);
    isDetached_ = false;
    for (auto& [collider, enabled] : collidersWithState_)
        if (collider)
            collider->SetEnabled(enabled);
    // The pose is local to the initial parent, so it is set after reparenting.
    tr_->SetLocalPositionAndRotation(initialPos_, initialRot_);
    looseHealth_ = LooseForce;
    // SetAsLoose returns early while isLoose_ is set, so the flags have to be cleared before this.
    // The hinge is drawn anew.
    if (LooseForce == 0.0f)
        SetAsLoose();
}

}  // namespace curbside
