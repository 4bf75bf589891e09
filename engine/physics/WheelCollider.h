#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/JointTypes.h"
#include "engine/physics/WheelFrictionCurve.h"
#include "engine/physics/WheelHit.h"

namespace engine {

class Rigidbody;
class WheelGroup;

// The suspension spring as scene files write it ("spring", "damper", "targetPosition").
struct WheelSuspensionSpring : JointSpring {
    ENGINE_FIELDS(spring, damper, targetPosition)
};

// A wheel with suspension and tyre, on an object below a Rigidbody. Every fixed step, before the
// world moves, it casts along its suspension (its object's −up, from `center`, suspensionDistance
// + radius long) against the layers its object's layer collides with (its own body and triggers
// left out), pushes the body up with a spring and damper that hold its share of the body's weight
// at `targetPosition`, and passes tyre forces from its two friction curves, scaled by the normal
// load and kept inside the friction ellipse, to the body at the contact. Motor and brake torque
// spin the wheel; the spin and the tyre forces are integrated in sub-steps (see
// ConfigureVehicleSubsteps). A wheel standing on a moving body rolls on that body's surface and
// pushes it back.
//
// Not a Collider: it has no shape in the world and never touches anything but by its cast.
class WheelCollider : public Behaviour {
public:
    WheelCollider();
    ~WheelCollider() override;

    // Geometry and suspension (local to the wheel's object, metres).
    Vector3 center() const { return center_; }  ///< wheel centre at full compression
    void SetCenter(Vector3 c) { center_ = c; }
    float radius() const { return radius_; }  ///< m
    void SetRadius(float r);
    float mass() const { return mass_; }  ///< kg, sets the wheel's spin inertia
    void SetMass(float kg);
    float suspensionDistance() const { return suspensionDistance_; }  ///< m of travel
    void SetSuspensionDistance(float d);
    // spring N/m, damper N·s/m, targetPosition 0 (fully extended) … 1 (fully compressed).
    JointSpring suspensionSpring() const { return suspensionSpring_; }
    void SetSuspensionSpring(const JointSpring& s) { static_cast<JointSpring&>(suspensionSpring_) = s; }
    // Height above the contact patch, along the suspension, at which the forces act on the body, m.
    float forceAppPointDistance() const { return forceAppPointDistance_; }
    void SetForceAppPointDistance(float d) { forceAppPointDistance_ = d; }
    float wheelDampingRate() const { return wheelDampingRate_; }  ///< N·m·s of spin damping
    void SetWheelDampingRate(float r);
    // Radius of the tyre's cross-section at the tread, m. 0 (a car's flat tread) meets the ground
    // where the suspension line does; a rounded motorcycle tyre rolls onto its shoulder as it leans,
    // so its contact moves across the tread toward the lean and the wheel stands higher than a thin
    // disc would. Limited to the wheel's radius.
    float crownRadius() const { return crownRadius_; }
    void SetCrownRadius(float r);

    // Tyre.
    WheelFrictionCurve forwardFriction() const { return forwardFriction_; }
    void SetForwardFriction(const WheelFrictionCurve& c) { forwardFriction_ = c; }
    WheelFrictionCurve sidewaysFriction() const { return sidewaysFriction_; }
    void SetSidewaysFriction(const WheelFrictionCurve& c) { sidewaysFriction_ = c; }

    // Inputs.
    float motorTorque() const { return motorTorque_; }  ///< N·m, positive drives forward
    void SetMotorTorque(float t);
    float brakeTorque() const { return brakeTorque_; }  ///< N·m, ≥ 0
    void SetBrakeTorque(float t);
    float steerAngle() const { return steerAngle_; }  ///< degrees about the object's up, + = right
    void SetSteerAngle(float degrees);

    // Sub-steps of the wheel spin and tyre forces in each fixed step: `stepsBelow` while the body
    // is slower than `speedThreshold` (m/s), `stepsAbove` from there on. Wheels of one body share
    // their sub-steps; the largest request of them counts.
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);
    float substepSpeedThreshold() const { return substepThreshold_; }
    int substepsBelow() const { return substepsBelow_; }
    int substepsAbove() const { return substepsAbove_; }

    // State of the last fixed step.
    float rpm() const;                                ///< signed, positive rolling forward
    float angularVelocity() const { return omega_; }  ///< rad/s
    bool isGrounded() const { return grounded_; }
    // Mass of the body this wheel carries, kg (its share of the body's weight).
    float sprungMass() const { return sprungMass_; }
    // Fills `hit` and returns true while grounded; otherwise clears it and returns false.
    bool GetGroundHit(WheelHit& hit) const;
    // The wheel's centre after suspension travel and its rotation with steer and spin.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    // The body the wheel belongs to (nearest on its object or above), or null.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    void CheckValues(FieldCheck& check) const override;

    // Designer fields, by the names of the properties above.
    void Fields(FieldVisitor& v) {
        v("center", center_);
        v("radius", radius_);
        v("mass", mass_);
        v("suspensionDistance", suspensionDistance_);
        v("suspensionSpring", suspensionSpring_);
        v("forceAppPointDistance", forceAppPointDistance_);
        v("wheelDampingRate", wheelDampingRate_);
        v("crownRadius", crownRadius_);
        v("forwardFriction", forwardFriction_);
        v("sidewaysFriction", sidewaysFriction_);
    }

private:
    friend class WheelGroup;

    // Designer settings.
    Vector3 center_;
    float radius_ = 0.5f;
    float mass_ = 20.0f;
    float suspensionDistance_ = 0.3f;
    WheelSuspensionSpring suspensionSpring_{{35000.0f, 4500.0f, 0.5f}};
    float forceAppPointDistance_ = 0.0f;
    float wheelDampingRate_ = 0.25f;
    float crownRadius_ = 0.0f;
    WheelFrictionCurve forwardFriction_ = WheelFrictionCurve::DefaultForward();
    WheelFrictionCurve sidewaysFriction_ = WheelFrictionCurve::DefaultSideways();
    float substepThreshold_ = 5.0f;
    int substepsBelow_ = 10;
    int substepsAbove_ = 5;

    // Inputs.
    float motorTorque_ = 0.0f;
    float brakeTorque_ = 0.0f;
    float steerAngle_ = 0.0f;

    // State.
    float omega_ = 0.0f;       // rad/s
    float spinAngle_ = 0.0f;   // degrees, 0…360
    float extension_ = -1.0f;  // m from the top of the travel; < 0 until the first step
    float sprungMass_ = 0.0f;
    bool grounded_ = false;
    WheelHit hit_;
    WheelGroup* group_ = nullptr;
};

}  // namespace engine
