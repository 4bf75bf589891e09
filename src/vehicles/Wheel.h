#pragma once
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelHit.h"
#include "src/damage/MoveableDO.h"
#include "src/foundation/GroundConfig.h"

namespace engine {
class MeshCollider;
}

namespace curbside {

class VehicleController;

// One wheel of a vehicle, on the object of its physics wheel collider. Each physics step it smooths
// the tyre slips, finds the surface under it and tunes the tyre grip to it, ramps the brake and
// pushes against the roll of the body; each visible frame it poses the wheel model. Damage twists
// the model; a destroyed wheel falls off as a loose body until the vehicle is restored.
class Wheel : public MoveableDO {
public:
    // --- designer fields ---
    float SteerPercent = 0.0f;                 ///< -1…1 share of the car's steer angle; 0 does not steer
    bool DriveWheel = false;                   ///< receives motor torque
    float MaxBrakeTorque = 0.0f;               ///< N·m at full brake pedal, also the handbrake torque
    bool HandBrakeWheel = false;               ///< the handbrake acts on it
    engine::Ref<engine::Transform> WheelView;  ///< visible model, a direct child of this object
    engine::Ref<engine::Transform> WheelHub;   ///< optional: follows steer and lean, not the spin
    float MaxVisualDamageAngle = 5.0f;         ///< degrees of model twist per full health of damage
    float AntiRollBar = 0.0f;                  ///< 0…1 anti-roll-bar strength
    engine::Ref<Wheel> AntiRollWheel;          ///< the opposite wheel of the axle
    float MaxSuspensionWheelAngle = 0.0f;      ///< degrees of model lean at the travel ends (visual)
    bool DependentSuspension = false;          ///< solid axle: lean from the difference to the other side

    ENGINE_FIELDS_WITH_BASE(MoveableDO, SteerPercent, DriveWheel, MaxBrakeTorque, HandBrakeWheel, WheelView,
                            WheelHub, MaxVisualDamageAngle, AntiRollBar, AntiRollWheel,
                            MaxSuspensionWheelAngle, DependentSuspension)

    // --- run-time state read by the car, effects and display ---
    float CurrentForwardSlip = 0.0f;      ///< smoothed |longitudinal slip|
    float CurrentSidewaysSlip = 0.0f;     ///< smoothed |lateral slip|
    float SlipNormalized = 0.0f;          ///< larger of the two normalised slips
    float ForwardSlipNormalized = 0.0f;   ///< 1 = the forward grip peak
    float SidewaysSlipNormalized = 0.0f;  ///< 1 = the sideways grip peak
    // Normalised forward slip of the last contact reading alone, without the smoothing: a spinning
    // wheel grips again within one physics step, long before the smoothed value says so.
    float ContactForwardSlipNormalized = 0.0f;
    // The same reading with the sideways slip combined in: 1 = the grip peak of the tyre as a whole.
    float ContactSlipNormalized = 0.0f;
    float SuspensionPos = 0.0f;           ///< 0 fully extended … 1 fully compressed
    float PrevSuspensionPos = 0.0f;
    float SuspensionPosDiff = 0.0f;  ///< change over the last grounded step
    float WheelTemperature = 0.0f;   ///< 0…1, rises while slipping
    engine::Vector3 HitPoint;        ///< last ground contact, world m
    bool StopEmitFX = false;         ///< for the effects
    engine::Vector3 LocalPositionAtCreation;
    engine::Vector3 Position;     ///< wheel centre as the physics has it, world
    engine::Quaternion Rotation;  ///< wheel rotation (steer and spin), world
    engine::Ref<VehicleController> Vehicle;
    engine::WheelHit Hit;                                  ///< last ground contact
    float CurrentRotateAngle = 0.0f;                       ///< accumulated visual spin, degrees
    static constexpr float TemperatureChangeSpeed = 0.1f;  ///< per second
    float BrakeSpeed = 2.0f;  ///< per second: share of the brake gap closed per second of braking

    // --- properties ---
    engine::WheelCollider* WheelCollider() const { return collider_.get(); }
    float RPM() const;
    float Radius() const;
    float CurrentMaxSlip() const;
    bool HasForwardSlip() const;
    bool HasSideSlip() const;
    engine::WheelHit GetHit() const { return Hit; }
    bool IsGrounded() const;
    bool IsSteeringWheel() const;
    static GroundConfigPtr DefaultGroundConfig();
    const GroundConfigPtr& CurrentGroundConfig() const { return currentGroundConfig_; }
    // A different, present config also re-tunes the tyres to its stiffness.
    void SetCurrentGroundConfig(GroundConfigPtr config);
    float GroundStiffness() const { return groundStiffness_; }
    float RequestedBrakeTorque() const { return requestedBrakeTorque_; }

    // --- control, called by the vehicle ---
    void SetMotorTorque(float motorTorque, bool forceSetTroque = false);
    void SetBrakeTorque(float brakeTorque);  ///< pedal 0…1
    void SetHandBrake(bool handBrake);
    // The anti-lock lets the brake go at once. When the brake logic asks for torque again, the brake
    // comes back at once to a share of the torque that locked the wheel and ramps on from there, the
    // way an anti-lock valve reopens: climbing the whole pedal ramp from zero after every release
    // would leave the tyre far below its grip most of the time.
    void ReleaseBrakeForAntiLock();
    // Reads the ground contact and the slips of the last physics step now, once per step, when the
    // vehicle wants to act on them before this wheel's own step comes round; the wheel's step then
    // uses that reading instead of taking another.
    void UpdateContact();
    void SetSteerAngle(float steerAngle);  ///< the car's steer angle, degrees

    // --- overridable ---
    void Awake() override;  // replaces the damageable creation step
    void SetDamage(float damage) override;
    void DoDeath() override;
    void RestoreObject() override;
    void LateUpdate() override;

    void FixedUpdate() override;
    void OnDestroy() override;

    // Suspension position 0…1 of a wheel centre at height `localY` in the wheel object's frame.
    static float SuspensionPosOf(float localY, float centerY, float suspensionDistance);
    // Slip over the grip peak's slip (1 = at the peak); 0 for a curve without a peak.
    static float NormalizeSlip(float slip, float extremumSlip);
    // Sideways grip factor (0.3…1) for a normalised forward slip: full grip up to the peak, 30 % from
    // twice the peak on.
    static float SidewaysStiffnessFactor(float forwardSlipNormalized);

protected:
    // The wheel model's local pose from the last physics step (two-wheelers pose it their own way).
    engine::Vector3 localPosePosition_;
    // Lean of the model about its forward axis, degrees.
    float LeanAngle() const;

private:
    // The first mesh collider of the model (inactive ones included): the model's body once it is off.
    engine::MeshCollider* ModelCollider() const;
    void ConfigureSubsteps();
    // A friction curve from data whose peak slip is not above 0 gets the default peak, with one line.
    void CheckFrictionCurves();
    void ResetWheelState();
    void UpdateSuspension();
    // The contact part of the physics step: pose, contact, slips, ground, temperature, tyre stiffness.
    void MeasureContact(float dt);
    void StepBrakeRamp(float dt);

    // A direct child of the wheel model with its rotation at creation (damage twists it, a restore
    // puts it back).
    struct ViewChild {
        engine::Ref<engine::Transform> transform;
        engine::Quaternion initialLocalRotation;
    };

    engine::Ref<engine::WheelCollider> collider_;
    std::vector<ViewChild> viewChildren_;
    engine::Ref<engine::Transform> initialViewParent_;
    GroundConfigPtr currentGroundConfig_;
    // Tyre stiffness of the current surface. Neutral until a surface says otherwise.
    float groundStiffness_ = 1.0f;
    float requestedBrakeTorque_ = 0.0f;  ///< N·m the brake logic asks for
    bool antiLockReleased_ = false;      ///< the last request was an anti-lock release
    float antiLockResumeTorque_ = 0.0f;  ///< N·m that locked the wheel; 0 = no re-application due
    bool contactMeasured_ = false;       ///< a contact reading exists (its step time below)
    float contactMeasuredAt_ = 0.0f;     ///< fixed time of the last contact reading, s
    bool contactMeasuredAhead_ = false;  ///< this step's reading was taken ahead of the wheel's step
    float temperatureTarget_ = 0.0f;
    engine::EventToken resetToken_ = 0;
};

}  // namespace curbside
