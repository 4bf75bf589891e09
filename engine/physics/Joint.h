#pragma once
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/JointTypes.h"

class btGeneric6DofSpring2Constraint;
struct btJointFeedback;

namespace engine {

class Rigidbody;

// Base of the joints. A joint sits on an object with a Rigidbody and ties it to `connectedBody`
// (or to the world when there is none). Anchors are in the local space of each body's object;
// with autoConfigureConnectedAnchor the connected anchor is taken from where the anchor is when
// the joint is built. When the force or torque the joint carries exceeds breakForce (N) or
// breakTorque (N·m) the world removes the joint and calls OnJointBreak(breakForce) on its object.
class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    Rigidbody* connectedBody() const { return connectedBody_; }
    void SetConnectedBody(Rigidbody* body);
    Vector3 anchor() const { return anchor_; }
    void SetAnchor(Vector3 a);
    Vector3 connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(Vector3 a);
    bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
    void SetAutoConfigureConnectedAnchor(bool a);
    Vector3 axis() const { return axis_; }
    void SetAxis(Vector3 a);
    float breakForce() const { return breakForce_; }
    void SetBreakForce(float f) { breakForce_ = f; }
    float breakTorque() const { return breakTorque_; }
    void SetBreakTorque(float t) { breakTorque_ = t; }
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool e);

    // Force and torque the joint applied on its body in the last step (N, N·m about the anchor).
    Vector3 currentForce() const { return currentForce_; }
    Vector3 currentTorque() const { return currentTorque_; }
    // The joint broke and no longer acts.
    bool broken() const { return broken_; }

    void Awake() override;
    void OnDestroy() override;

    // The constraint must be rebuilt (frames or bodies changed).
    void MarkDirty() { dirty_ = true; }

    // The world builds the constraint lazily, at the next step, and the rest orientation between the
    // two bodies is the one they have then. This takes that orientation from the transforms as they
    // stand now instead (a caller can turn its body for the moment, capture, and turn it back).
    void CaptureRestRotation();

protected:
    // Secondary axis that fixes the joint frame's y (the primary axis is x).
    virtual Vector3 FrameSecondaryAxis() const { return Vector3::up(); }
    // Sets limits, springs and motions on a freshly built or existing constraint.
    virtual void ApplySettings(btGeneric6DofSpring2Constraint& c) = 0;
    // Re-applies settings when the constraint exists (cheap; used by setters of subclasses).
    void SettingsChanged();
    btGeneric6DofSpring2Constraint* constraint() const { return constraint_.get(); }

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;

    Rigidbody* connectedBody_ = nullptr;
    Vector3 anchor_;
    Vector3 connectedAnchor_;
    bool autoConfigureConnectedAnchor_ = true;
    Vector3 axis_{1, 0, 0};
    float breakForce_ = std::numeric_limits<float>::infinity();
    float breakTorque_ = std::numeric_limits<float>::infinity();
    bool enableCollision_ = false;
    bool hasRestRotation_ = false;
    Quaternion restRotation_;           ///< this body's world rotation at capture
    Quaternion restConnectedRotation_;  ///< the connected body's world rotation at capture

    Vector3 currentForce_, currentTorque_;
    bool broken_ = false;
    bool dirty_ = true;
    bool live_ = false;
    int worldIndex_ = -1;
    Rigidbody* builtBody_ = nullptr;
    Rigidbody* builtConnected_ = nullptr;
    uint32_t builtGenerationA_ = 0, builtGenerationB_ = 0;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint_;
    std::unique_ptr<btJointFeedback> feedback_;
};

}  // namespace engine
