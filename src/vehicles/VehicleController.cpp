/*
 * Measures a vehicle's motion, extent and visibility for the classes built on it, and handles its
 * contacts, reset and repair. Awake fetches the body into RB; FixedUpdate and ResetVehicle use it
 * and have a fallback for when it is null. Each physics step refreshes the speed, angle and
 * grounded state, and SpeedInHour and VehicleDirection only read those stored values, so between
 * steps they answer for the last one. A derived class that overrides Awake or FixedUpdate has to
 * call the version here, as TrailerController does before its own work.
 */
#include "src/vehicles/VehicleController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/FieldCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "src/foundation/ActionExtentions.h"
#include "src/foundation/B.h"
#include "src/foundation/PlayerSettings.h"
#include "src/foundation/C.h"
#include "src/vehicles/IVehicleDamageController.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(VehicleController)

namespace {
// Below this squared horizontal speed (0.1 m/s) the direction of travel is noise.
constexpr float kMinSqrSpeedForAngle = 0.01f;
constexpr float kVisibilityPollInterval = 0.5f;  // s of game time
constexpr float kResetLift = 2.0f;               // m
}  // namespace

void VehicleController::CheckValues(engine::FieldCheck& check) const {
    // Without a body on its own object a vehicle has nothing to push: it would hang where it was put.
    if (!GetComponent<engine::Rigidbody>())
        check.Fail("", "a vehicle needs a Rigidbody on its own object");
    if (const engine::Transform* com = COM.get()) {
        // The limit below is written as a negated <=, so a NaN coordinate fails too. (60, 80, 0)
        // has length 100 and still passes.
        const engine::Vector3 p = com->localPosition();
        if (!(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) <= 100.0f))
            check.Fail("COM", fmt::format("the centre of mass [{}, {}, {}] is more than the accepted 100 m from "
                                          "the vehicle",
                                          p.x, p.y, p.z));
    }
}

// The marker's local position is handed to the body unconverted, which is right only while the
// marker is a direct child of the vehicle. Without a marker the body's centre of mass is left
// alone.
void VehicleController::Awake() {
    RB = GetComponent<engine::Rigidbody>();
    if (RB && COM)
        RB->SetCenterOfMass(COM->localPosition());
    CalculateBounds();
}

void VehicleController::CalculateBounds() {
    engine::Transform* t = transform();
    // Measured with the vehicle turned to identity, so world-aligned renderer boxes line up with the
    // vehicle's own axes.
    const engine::Quaternion savedRotation = t->rotation();
    t->SetRotation(engine::Quaternion::identity());

    // Read once before the loop: a list the designer filled is kept, and only an empty one
    // receives the largest renderer.
    const bool fillBaseViews = BaseViews.empty();
    engine::MeshRenderer* largest = nullptr;
    // Starts below zero so that even a renderer of zero size can be picked.
    float largestSqrSize = -1.0f;
    const std::vector<engine::MeshRenderer*> renderers = GetComponentsInChildren<engine::MeshRenderer>();
    engine::Bounds box;
    if (!renderers.empty())
        box = renderers.front()->bounds();
    for (engine::MeshRenderer* r : renderers) {
        const engine::Bounds b = r->bounds();
        box.Encapsulate(b);
        // Strictly larger only: of two equal renderers the first stays.
        if (fillBaseViews && b.size.sqrMagnitude() > largestSqrSize) {
            largestSqrSize = b.size.sqrMagnitude();
            largest = r;
        }
    }
    // Has to happen before the rotation is put back: the centre is a world point measured in the
    // turned pose and must be converted in that same pose.
    box.center = t->InverseTransformPoint(box.center);
    Bounds = box;
    Size = std::max(Bounds.size.x, std::max(Bounds.size.y, Bounds.size.z));

    engine::GameObject* aiBox = engine::GameObject::Create("Collider for AI detection", t);
    // With no offset or turn of its own, the child can take the vehicle-local Bounds.center as its
    // collider centre.
    aiBox->transform()->SetLocalPositionAndRotation(engine::Vector3::zero(), engine::Quaternion::identity());
    if (const curbside::GameSettings* settings = B::GameSettings())
        aiBox->SetLayer(settings->LayerForAiDetection);
    auto* trigger = aiBox->AddComponent<engine::BoxCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetSize(Bounds.size);
    trigger->SetCenter(Bounds.center);

    if (fillBaseViews && largest)
        BaseViews = {engine::Ref<engine::MeshRenderer>(largest)};

    t->SetRotation(savedRotation);
}

// Drops the vertical part, takes the unsigned angle to the nose and signs it by the cross product.
// Local velocity (1, 0, 0) gives a = 90 and a cross y of -1, so s = -1 and the result is +90, to
// the right.
float VehicleController::VelocityAngleOf(engine::Vector3 localVelocity) {
    engine::Vector3 v = localVelocity;
    v.y = 0.0f;
    if (v.sqrMagnitude() <= kMinSqrSpeedForAngle)
        return 0.0f;
    const engine::Vector3 d = v.normalized();
    const engine::Vector3 forward = engine::Vector3::forward();
    const float a = engine::Vector3::Angle(d, forward);
    const float s = engine::Vector3::Cross(d, forward).y < 0.0f ? -1.0f : 1.0f;
    const float angle = -s * a;
    // Straight back lies on the seam: rounding may put it on either side, but it always reads -180.
    return angle >= 180.0f ? angle - 360.0f : angle;
}

void VehicleController::FixedUpdate() {
    const engine::Vector3 velocity = RB ? RB->velocity() : engine::Vector3::zero();
    CurrentSpeed = velocity.magnitude();
    // Saved before the next line overwrites it, or both angles would be equal.
    PrevVelocityAngle = VelocityAngle;
    VelocityAngle = VelocityAngleOf(transform()->InverseTransformDirection(velocity));

    VehicleIsGrounded = false;
    for (const engine::Ref<Wheel>& wheel : Wheels)
        if (wheel)
            VehicleIsGrounded |= wheel->IsGrounded();
}

// Wheels ask for this every frame in LateUpdate; the first call after the interval polls and the
// others share its answer. A change of visibility can therefore show up about half a second late.
bool VehicleController::VehicleIsVisible() {
    const float now = engine::Time::time();
    if (now - LastCheckVisibleTime > kVisibilityPollInterval) {
        isVisible_ = false;
        for (const engine::Ref<engine::MeshRenderer>& view : BaseViews) {
            if (view && view->isVisible()) {
                isVisible_ = true;
                break;
            }
        }
        LastCheckVisibleTime = now;
    }
    return isVisible_;
}

float VehicleController::SpeedInHour() const {
    const bool km = PlayerSettings::Units() == MeasurementSystem::KM;
    return CurrentSpeed * (km ? C::KPHMult : C::MPHMult);
}

int VehicleController::VehicleDirection() const {
    if (CurrentSpeed < 1.0f)
        return 0;
    // A slide at exactly 90 degrees counts as backward.
    return std::abs(VelocityAngle) < 90.0f ? 1 : -1;
}

void VehicleController::OnCollisionEnter(const engine::Collision& collision) {
    ActionExtentions::SafeInvoke(CollisionAction, this, collision);
}

void VehicleController::OnCollisionStay(const engine::Collision& collision) {
    ActionExtentions::SafeInvoke(CollisionStayAction, this, collision);
}

// Listeners of the first event still see the old pose; those of the second see the reset done, and
// each Wheel uses it to clear its slip and anti-lock state.
void VehicleController::ResetVehicle() {
    ActionExtentions::SafeInvoke(BeforeResetVehicleAction);
    engine::Transform* t = transform();
    const engine::Vector3 position = t->position() + engine::Vector3(0.0f, kResetLift, 0.0f);
    // Only the yaw is kept: Euler angles (10, 90, 170) become (0, 90, 0).
    const engine::Quaternion rotation =
        engine::Quaternion::AngleAxis(t->eulerAngles().y, engine::Vector3::up());
    if (RB) {
        // Speed and spin are cleared so the vehicle does not carry its old motion into the new
        // pose.
        RB->SetVelocity(engine::Vector3::zero());
        RB->SetAngularVelocity(engine::Vector3::zero());
        RB->SetPosition(position);
        RB->SetRotation(rotation);
    } else {
        t->SetPositionAndRotation(position, rotation);
    }
    ActionExtentions::SafeInvoke(AfterResetVehicleAction);
}

void VehicleController::RestoreVehicle() {
    // Looked up at each call, so a vehicle without a damage controller logs an error here and
    // stays as it is.
    auto* damage = GetComponent<IVehicleDamageController>();
    if (!damage) {
        engine::Log::Error("VehicleDamageController component not found");
        return;
    }
    damage->RestoreCar();
}

}  // namespace curbside
