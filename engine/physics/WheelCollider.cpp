#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelGroup.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(WheelCollider)

WheelCollider::WheelCollider() = default;

WheelCollider::~WheelCollider() {
    if (group_)
        WheelGroup::Leave(this);
}

void WheelCollider::SetRadius(float r) {
    radius_ = std::max(r, 1e-3f);
}
void WheelCollider::SetMass(float kg) {
    mass_ = std::max(kg, 1e-3f);
}
void WheelCollider::SetSuspensionDistance(float d) {
    suspensionDistance_ = std::max(d, 0.0f);
}
void WheelCollider::SetWheelDampingRate(float r) {
    wheelDampingRate_ = std::max(r, 0.0f);
}
void WheelCollider::SetCrownRadius(float r) {
    crownRadius_ = std::isfinite(r) ? std::max(r, 0.0f) : 0.0f;
}

// Inputs from game code are taken only when they are numbers, so one bad value cannot poison the
// wheel's state and then the body's.
void WheelCollider::SetMotorTorque(float t) {
    if (std::isfinite(t))
        motorTorque_ = t;
}
void WheelCollider::SetBrakeTorque(float t) {
    if (std::isfinite(t))
        brakeTorque_ = std::max(t, 0.0f);
}
void WheelCollider::SetSteerAngle(float degrees) {
    if (std::isfinite(degrees))
        steerAngle_ = degrees;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
    substepThreshold_ = std::max(speedThreshold, 0.0f);
    substepsBelow_ = std::clamp(stepsBelow, 1, 1000);
    substepsAbove_ = std::clamp(stepsAbove, 1, 1000);
}

float WheelCollider::rpm() const {
    return omega_ * 60.0f / (2.0f * Mathf::PI);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_ || !isActiveAndEnabled()) {
        hit = WheelHit{};
        return false;
    }
    hit = hit_;
    return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    Transform* t = transform();
    Quaternion q = t->rotation();
    float extension = extension_ < 0.0f ? suspensionDistance_ : extension_;
    position = t->TransformPoint(center_) - (q * Vector3::up()) * extension;
    rotation = q * Quaternion::AngleAxis(steerAngle_, Vector3::up()) *
               Quaternion::AngleAxis(spinAngle_, Vector3::right());
}

Rigidbody* WheelCollider::attachedRigidbody() const {
    // Game code asks every step (the anti-roll bar): the body the wheel's group was formed around
    // is the one its tyres push, so it answers without a walk up the hierarchy while it lives.
    if (group_)
        if (Rigidbody* body = group_->body())
            return body;
    return GetComponentInParent<Rigidbody>();
}

void WheelCollider::CheckValues(FieldCheck& check) const {
    // A wheel of radius 0 never turns the car's torque into force; a suspension of 1e20 m casts
    // through the world and its spring sums overflow.
    check.Range("center", center_, -100.0, 100.0, "m");
    check.Above("radius", radius_, 0.0, 10.0, "m");
    check.Above("mass", mass_, 0.0, 1e4, "kg");
    check.Range("suspensionDistance", suspensionDistance_, 0.0, 10.0, "m");
    check.Range("suspensionSpring/spring", suspensionSpring_.spring, 0.0, 1e8, "N/m");
    check.Range("suspensionSpring/damper", suspensionSpring_.damper, 0.0, 1e7, "N·s/m");
    check.Range("suspensionSpring/targetPosition", suspensionSpring_.targetPosition, 0.0, 1.0);
    check.Range("forceAppPointDistance", forceAppPointDistance_, -10.0, 10.0, "m");
    check.Range("wheelDampingRate", wheelDampingRate_, 0.0, 1e4, "N·m·s");
    check.Range("crownRadius", crownRadius_, 0.0, radius_, "m (up to the radius)");
}

void WheelCollider::OnEnable() {
    if (!group_)
        WheelGroup::Join(this);
}

void WheelCollider::OnDisable() {
    if (group_)
        WheelGroup::Leave(this);
    grounded_ = false;
    hit_ = WheelHit{};
}

}  // namespace engine
