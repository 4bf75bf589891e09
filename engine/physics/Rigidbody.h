#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/ForceMode.h"

class btRigidBody;
class btCompoundShape;

namespace engine {

class Collider;
class PhysicsWorld;

// A simulated body. It owns every enabled, non-trigger collider on its object and on descendants
// that have no nearer body of their own. Velocities and positions are world space; angular
// velocity is radians per second (positive y turns +z toward +x, a right turn).
//
// Forces added during a fixed step (by FixedUpdate or a pre-step listener such as a wheel) are
// accumulated and applied when the world steps; they are cleared after the step.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }  ///< kg
    void SetMass(float kg);
    float drag() const { return drag_; }  ///< linear drag, 1/s
    void SetDrag(float d);
    float angularDrag() const { return angularDrag_; }  ///< angular drag, 1/s
    void SetAngularDrag(float d);
    // Upper bound of the angular speed, rad/s.
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float radPerSec);

    // Centre of mass in the object's local space (metres, unscaled local coordinates). Computed
    // from the colliders (uniform density) until it is set; ResetCenterOfMass returns to that.
    Vector3 centerOfMass() const;
    void SetCenterOfMass(Vector3 local);
    void ResetCenterOfMass();
    bool automaticCenterOfMass() const { return autoCenterOfMass_; }
    Vector3 worldCenterOfMass() const;
    // Diagonal of the inertia tensor about the centre of mass, kg·m², in body axes.
    Vector3 inertiaTensor() const;

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 w);

    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool k);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool g);

    // The body's pose (the object's world pose). Setting it teleports body and transform at once.
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);

    // Moves toward a target over the next step and lands on it exactly at the step's end. A
    // kinematic body sweeps there (pushing dynamic bodies on its way); a dynamic one is placed there.
    void MovePosition(Vector3 target);
    void MoveRotation(Quaternion target);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 localTorque, ForceMode mode = ForceMode::Force);
    // A force at a world point: a force through the centre of mass plus the torque it causes.
    void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
    // Velocity of a world point moving with the body, m/s.
    Vector3 GetPointVelocity(Vector3 worldPoint) const;
    Vector3 GetRelativePointVelocity(Vector3 localPoint) const;

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // Designer fields, by the names of the properties above.
    void Fields(FieldVisitor& v) {
        v("mass", mass_);
        v("drag", drag_);
        v("angularDrag", angularDrag_);
        v("maxAngularVelocity", maxAngularVelocity_);
        v("isKinematic", isKinematic_);
        v("useGravity", useGravity_);
    }

    // --- used by the physics world ---
    void CheckValues(FieldCheck& check) const override;
    void Awake() override;
    void OnDestroy() override;
    btRigidBody* bulletBody() const { return body_.get(); }

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    friend class Collider;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 7.0f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    bool autoCenterOfMass_ = true;
    Vector3 centerOfMass_;                // local, current (automatic or set)
    Vector3 inertia_{1, 1, 1};            // diagonal, kg·m²
    Vector3 velocity_, angularVelocity_;  // while not in the world

    // Accumulated for the next step.
    Vector3 force_, torque_;            // N, N·m (continuous)
    Vector3 impulse_, angularImpulse_;  // N·s, N·m·s (instant)
    bool hasMoveTarget_ = false, hasRotateTarget_ = false;
    Vector3 moveTarget_;
    Quaternion rotateTarget_;

    // Pose of the object as last written by or to the body; a difference means game code moved it.
    bool reportedDiverged_ = false;  // the physics step put it back once already (logged then)
    Vector3 syncedPosition_;
    Quaternion syncedRotation_;
    Vector3 syncedScale_{1, 1, 1};

public:
    // --- physics world bookkeeping, not for game code ---
    // Velocities before the step, for the relative velocity of new contacts.
    Vector3 preStepVelocity_, preStepAngularVelocity_;
    Vector3 preStepCenterOfMass_;
    int worldIndex_ = -1;  // registered with the world when >= 0

private:
    // Puts the object and its body at a new pose at once, awake.
    void Teleport(Vector3 p, Quaternion q);

    std::vector<Collider*> colliders_;  // solid colliders in the compound, child order
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    bool shapeDirty_ = true;
    bool inWorld_ = false;
    uint32_t generation_ = 0;  // bumped when the compound or centre of mass is rebuilt
};

}  // namespace engine
