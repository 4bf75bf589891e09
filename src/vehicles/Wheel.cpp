#include "src/vehicles/Wheel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "src/foundation/GroundDetection.h"
#include "src/foundation/IGroundEntity.h"
#include "src/vehicles/VehicleController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(Wheel)

namespace {
// Spin and tyre forces are integrated finely at low speed, where a locked or spinning wheel is
// hardest to keep stable, and more coarsely at speed, where it is cheap to lose a little.
constexpr float kSubstepSpeedThreshold = 40.0f;  // m/s
constexpr int kSubstepsBelow = 100;
constexpr int kSubstepsAbove = 20;
// Share of the way the wheel model moves to its physics pose each frame: hides suspension jitter.
constexpr float kViewFollow = 0.3f;
// Degrees of visual spin per (rpm × second).
constexpr float kSpinDegreesPerRpmSecond = 6.28f;
constexpr float kAntiRollGain = 3.0f;
// Share of the torque that locked the wheel the brake returns to at once after an anti-lock release.
// Low enough that the tyre is back under its grip peak, high enough that it brakes near the peak
// again within a few steps; stops are shortest anywhere between about 0.6 and 0.8.
constexpr float kAntiLockReapplyShare = 0.7f;
}  // namespace

float Wheel::SuspensionPosOf(float localY, float centerY, float suspensionDistance) {
    if (suspensionDistance == 0.0f)
        return 0.0f;
    return engine::Mathf::Clamp01((localY - (centerY - suspensionDistance)) / suspensionDistance);
}

float Wheel::NormalizeSlip(float slip, float extremumSlip) {
    return extremumSlip > 0.0f ? slip / extremumSlip : 0.0f;
}

void Wheel::CheckFrictionCurves() {
    if (!collider_)
        return;
    // Slips are measured against the grip peak; a curve without one would divide by zero.
    const auto check = [this](engine::WheelFrictionCurve curve, const engine::WheelFrictionCurve& fallback,
                              const char* which) {
        if (curve.extremumSlip > 0.0f)
            return curve;
        engine::Log::Error("[{0}] Wheel: {1}.extremumSlip must be above 0, got {2}; using {3}",
                           gameObject()->name(), which, curve.extremumSlip, fallback.extremumSlip);
        curve.extremumSlip = fallback.extremumSlip;
        return curve;
    };
    collider_->SetForwardFriction(
        check(collider_->forwardFriction(), engine::WheelFrictionCurve::DefaultForward(), "forwardFriction"));
    collider_->SetSidewaysFriction(check(collider_->sidewaysFriction(),
                                         engine::WheelFrictionCurve::DefaultSideways(), "sidewaysFriction"));
}

float Wheel::SidewaysStiffnessFactor(float forwardSlipNormalized) {
    const float k = engine::Mathf::Clamp01(2.0f - forwardSlipNormalized);
    return 0.3f + 0.7f * k;
}

// --- properties ---

float Wheel::RPM() const {
    return collider_ ? collider_->rpm() : 0.0f;
}

float Wheel::Radius() const {
    return collider_ ? collider_->radius() : 0.0f;
}

float Wheel::CurrentMaxSlip() const {
    return std::max(CurrentForwardSlip, CurrentSidewaysSlip);
}

bool Wheel::HasForwardSlip() const {
    return collider_ && CurrentForwardSlip > collider_->forwardFriction().asymptoteSlip;
}

bool Wheel::HasSideSlip() const {
    return collider_ && CurrentSidewaysSlip > collider_->sidewaysFriction().asymptoteSlip;
}

bool Wheel::IsGrounded() const {
    return !IsDead() && collider_ && collider_->isGrounded();
}

bool Wheel::IsSteeringWheel() const {
    return !engine::Mathf::Approximately(SteerPercent, 0.0f);
}

GroundConfigPtr Wheel::DefaultGroundConfig() {
    return GroundDetection::GetDefaultGroundConfig();
}

void Wheel::SetCurrentGroundConfig(GroundConfigPtr config) {
    if (config && config != currentGroundConfig_)
        groundStiffness_ = config->WheelStiffness;
    currentGroundConfig_ = std::move(config);
}

// --- control ---

void Wheel::SetMotorTorque(float motorTorque, bool forceSetTroque) {
    if ((DriveWheel || forceSetTroque) && collider_)
        collider_->SetMotorTorque(motorTorque);
}

void Wheel::SetBrakeTorque(float brakeTorque) {
    requestedBrakeTorque_ = MaxBrakeTorque * brakeTorque;
    antiLockReleased_ = false;
}

void Wheel::SetHandBrake(bool handBrake) {
    requestedBrakeTorque_ = handBrake && HandBrakeWheel ? MaxBrakeTorque : 0.0f;
    antiLockReleased_ = false;
}

void Wheel::ReleaseBrakeForAntiLock() {
    requestedBrakeTorque_ = 0.0f;
    antiLockReleased_ = true;
}

void Wheel::SetSteerAngle(float steerAngle) {
    if (IsSteeringWheel() && collider_)
        collider_->SetSteerAngle(SteerPercent * steerAngle);
}

// --- creation ---

engine::MeshCollider* Wheel::ModelCollider() const {
    return WheelView ? WheelView->GetComponentInChildren<engine::MeshCollider>(true) : nullptr;
}

void Wheel::ConfigureSubsteps() {
    if (collider_)
        collider_->ConfigureVehicleSubsteps(kSubstepSpeedThreshold, kSubstepsBelow, kSubstepsAbove);
}

void Wheel::Awake() {
    Vehicle = GetComponentInParent<VehicleController>();
    if (!Vehicle) {
        engine::Log::Error("[Wheel] Parents without CarController");
        engine::Destroy(this);
        return;
    }
    collider_ = GetComponent<engine::WheelCollider>();
    CheckFrictionCurves();
    ConfigureSubsteps();

    LocalPositionAtCreation = transform()->localPosition();
    InitialPos = LocalPositionAtCreation;
    InitDamageObject();

    if (WheelView) {
        for (engine::Transform* child : WheelView->children())
            viewChildren_.push_back({child, child->localRotation()});
        initialViewParent_ = WheelView->parent();
    }
    // The model becomes a body of its own only once it has come off; until then the wheel collider
    // carries the car. Its collider takes the model's render mesh when it was given none.
    if (engine::MeshCollider* shape = ModelCollider()) {
        if (!shape->hasMesh())
            if (auto* filter = shape->GetComponent<engine::MeshFilter>(); filter && filter->sharedMesh())
                shape->SetMesh(filter->sharedMesh()->vertices(), filter->sharedMesh()->triangles());
        shape->SetEnabled(false);
    }

    SetCurrentGroundConfig(DefaultGroundConfig());
    resetToken_ = Vehicle->AfterResetVehicleAction.Subscribe([this] { ResetWheelState(); }, this);

    if (collider_) {
        collider_->GetWorldPose(Position, Rotation);
        localPosePosition_ = Position - transform()->position();
        SuspensionPos =
            SuspensionPosOf(localPosePosition_.y, collider_->center().y, collider_->suspensionDistance());
        PrevSuspensionPos = SuspensionPos;
    }
}

void Wheel::OnDestroy() {
    if (Vehicle && resetToken_)
        Vehicle->AfterResetVehicleAction.Unsubscribe(resetToken_);
    resetToken_ = 0;
}

// --- physics step ---

void Wheel::UpdateSuspension() {
    PrevSuspensionPos = SuspensionPos;
    SuspensionPos =
        SuspensionPosOf(localPosePosition_.y, collider_->center().y, collider_->suspensionDistance());
    SuspensionPosDiff = SuspensionPos - PrevSuspensionPos;
}

void Wheel::UpdateContact() {
    if (!collider_ || !Vehicle || !isActiveAndEnabled())
        return;
    if (contactMeasured_ && contactMeasuredAt_ == engine::Time::fixedTime())
        return;  // this step's reading is already taken
    MeasureContact(engine::Time::fixedDeltaTime());
    contactMeasuredAhead_ = true;
}

void Wheel::FixedUpdate() {
    if (!collider_ || !Vehicle)
        return;
    const float dt = engine::Time::fixedDeltaTime();
    if (!contactMeasuredAhead_)
        MeasureContact(dt);
    contactMeasuredAhead_ = false;
    StepBrakeRamp(dt);

    // Each wheel of an axle pushes its own side: the more compressed side up, the other down.
    // A wheel that came off has no spring left to balance against.
    if (IsGrounded() && AntiRollWheel && !AntiRollWheel->IsDead()) {
        if (engine::Rigidbody* rb = collider_->attachedRigidbody()) {
            const float m = rb->mass();
            const engine::Vector3 force =
                transform()->up() *
                (m * (SuspensionPos - AntiRollWheel->SuspensionPos) * AntiRollBar * kAntiRollGain);
            rb->AddForceAtPosition(force, transform()->position());
        }
    }
}

void Wheel::MeasureContact(float dt) {
    contactMeasured_ = true;
    contactMeasuredAt_ = engine::Time::fixedTime();
    collider_->GetWorldPose(Position, Rotation);
    localPosePosition_ = transform()->InverseTransformPoint(Position);

    if (!collider_->GetGroundHit(Hit)) {
        CurrentForwardSlip = CurrentSidewaysSlip = SlipNormalized = 0.0f;
        ForwardSlipNormalized = SidewaysSlipNormalized = ContactForwardSlipNormalized = ContactSlipNormalized = 0.0f;
        SetCurrentGroundConfig(DefaultGroundConfig());
        SuspensionPos = PrevSuspensionPos = SuspensionPosDiff = 0.0f;
        temperatureTarget_ = 0.0f;
    } else {
        CurrentForwardSlip = (CurrentForwardSlip + std::abs(Hit.forwardSlip)) * 0.5f;
        CurrentSidewaysSlip = (CurrentSidewaysSlip + std::abs(Hit.sidewaysSlip)) * 0.5f;
        HitPoint = Hit.point;

        ForwardSlipNormalized = NormalizeSlip(CurrentForwardSlip, collider_->forwardFriction().extremumSlip);
        const float sx = NormalizeSlip(std::abs(Hit.forwardSlip), collider_->forwardFriction().extremumSlip);
        const float sy = NormalizeSlip(std::abs(Hit.sidewaysSlip), collider_->sidewaysFriction().extremumSlip);
        ContactForwardSlipNormalized = sx;
        ContactSlipNormalized = std::sqrt(sx * sx + sy * sy);
        SidewaysSlipNormalized = NormalizeSlip(CurrentSidewaysSlip, collider_->sidewaysFriction().extremumSlip);
        SlipNormalized = std::max(ForwardSlipNormalized, SidewaysSlipNormalized);

        GroundConfigPtr config = DefaultGroundConfig();
        if (engine::Collider* ground = Hit.collider.get())
            if (IGroundEntity* entity = GroundDetection::GetGroundEntity(ground->gameObject()))
                config = entity->GetGroundConfig(Hit.point);

        temperatureTarget_ = HasForwardSlip() || HasSideSlip() ? 1.0f : 0.0f;
        SetCurrentGroundConfig(std::move(config));
        UpdateSuspension();
    }

    WheelTemperature =
        engine::Mathf::MoveTowards(WheelTemperature, temperatureTarget_, dt * TemperatureChangeSpeed);

    // A tyre spinning or locked beyond its grip peak loses side grip: full up to the peak, 30 % from
    // twice the peak on.
    engine::WheelFrictionCurve forward = collider_->forwardFriction();
    forward.stiffness = groundStiffness_;
    collider_->SetForwardFriction(forward);
    engine::WheelFrictionCurve sideways = collider_->sidewaysFriction();
    sideways.stiffness = groundStiffness_ * SidewaysStiffnessFactor(ForwardSlipNormalized);
    collider_->SetSidewaysFriction(sideways);
}

void Wheel::StepBrakeRamp(float dt) {
    // Brakes bite progressively and release at once.
    float current = collider_->brakeTorque();
    if (antiLockReleased_) {
        // The first released step still holds the torque that locked the wheel.
        if (current > 0.0f)
            antiLockResumeTorque_ = current;
        collider_->SetBrakeTorque(0.0f);
        return;
    }
    if (antiLockResumeTorque_ > 0.0f && requestedBrakeTorque_ > current)
        current =
            std::max(current, std::min(requestedBrakeTorque_, kAntiLockReapplyShare * antiLockResumeTorque_));
    antiLockResumeTorque_ = 0.0f;
    if (requestedBrakeTorque_ > current)
        collider_->SetBrakeTorque(current + (requestedBrakeTorque_ - current) *
                                                engine::Mathf::Clamp01(BrakeSpeed * dt));
    else
        collider_->SetBrakeTorque(requestedBrakeTorque_);
}

void Wheel::ResetWheelState() {
    CurrentForwardSlip = CurrentSidewaysSlip = SlipNormalized = 0.0f;
    ContactForwardSlipNormalized = ContactSlipNormalized = 0.0f;
    antiLockReleased_ = false;
    antiLockResumeTorque_ = 0.0f;
    SetCurrentGroundConfig(DefaultGroundConfig());
}

// --- frame ---

float Wheel::LeanAngle() const {
    if (DependentSuspension && AntiRollWheel) {
        const Wheel* other = AntiRollWheel.get();
        const bool thisIsRight = transform()->localPosition().x >= other->transform()->localPosition().x;
        const float right = thisIsRight ? SuspensionPos : other->SuspensionPos;
        const float left = thisIsRight ? other->SuspensionPos : SuspensionPos;
        return MaxSuspensionWheelAngle * (right - left) * 0.5f;
    }
    const float lean = (SuspensionPos - 0.5f) * MaxSuspensionWheelAngle;
    return transform()->localPosition().x < 0.0f ? -lean : lean;
}

void Wheel::LateUpdate() {
    if (!collider_ || !Vehicle || !Vehicle->VehicleIsVisible())
        return;
    collider_->GetWorldPose(Position, Rotation);
    if (!WheelView)
        return;

    const engine::Vector3 position =
        engine::Vector3::LerpUnclamped(WheelView->localPosition(), localPosePosition_, kViewFollow);
    // Kept within one turn: the model looks the same and the angle never grows past float precision.
    CurrentRotateAngle =
        std::fmod(CurrentRotateAngle + RPM() * engine::Time::deltaTime() * kSpinDegreesPerRpmSecond, 360.0f);

    const engine::Quaternion leanAndSteer =
        engine::Quaternion::AngleAxis(LeanAngle(), engine::Vector3::forward()) *
        engine::Quaternion::AngleAxis(collider_->steerAngle(), engine::Vector3::up());
    WheelView->SetLocalPositionAndRotation(
        position, leanAndSteer * engine::Quaternion::AngleAxis(CurrentRotateAngle, engine::Vector3::right()));
    if (WheelHub)
        WheelHub->SetLocalPositionAndRotation(position, leanAndSteer);
}

// --- damage ---

void Wheel::SetDamage(float damage) {
    const float clamped = GetClampedDamage(damage);
    MoveableDO::SetDamage(damage);
    // A wheel that started without health has nothing to scale the twist by.
    if (InitHealth() <= 0.0f)
        return;
    const engine::Quaternion twist =
        engine::Quaternion::AngleAxis(MaxVisualDamageAngle * clamped / InitHealth(), engine::Vector3::up());
    for (ViewChild& child : viewChildren_)
        if (child.transform)
            child.transform->SetLocalRotation(child.transform->localRotation() * twist);
}

void Wheel::DoDeath() {
    // A wheel that came off counts for nothing: no slip for the assists and the gearbox, no
    // suspension travel for the anti-roll bar of the other side.
    CurrentForwardSlip = CurrentSidewaysSlip = SlipNormalized = 0.0f;
    ForwardSlipNormalized = SidewaysSlipNormalized = ContactForwardSlipNormalized = ContactSlipNormalized = 0.0f;
    SuspensionPos = PrevSuspensionPos = SuspensionPosDiff = 0.0f;
    WheelTemperature = 0.0f;
    Hit = engine::WheelHit{};
    SetEnabled(false);
    if (collider_)
        collider_->SetEnabled(false);
    if (!WheelView)
        return;
    WheelView->SetParent(nullptr, true);
    if (engine::MeshCollider* shape = ModelCollider())
        shape->SetEnabled(true);
    auto* body = WheelView->gameObject()->AddComponent<engine::Rigidbody>();
    body->SetMass(collider_ ? collider_->mass() : body->mass());
}

void Wheel::RestoreObject() {
    MoveableDO::RestoreObject();
    for (ViewChild& child : viewChildren_)
        if (child.transform)
            child.transform->SetLocalRotation(child.initialLocalRotation);
    SetEnabled(true);
    if (collider_)
        collider_->SetEnabled(true);
    ConfigureSubsteps();
    if (!WheelView)
        return;
    // The model keeps its world pose; the frame step then pulls it home.
    WheelView->SetParent(initialViewParent_, true);
    if (engine::MeshCollider* shape = ModelCollider())
        shape->SetEnabled(false);
    if (auto* body = WheelView->GetComponent<engine::Rigidbody>()) {
        // Held still until it is gone at the end of the frame, so it cannot drag the model meanwhile.
        body->SetIsKinematic(true);
        engine::Destroy(body);
    }
}

}  // namespace curbside
