#include "src/vehicles/BikeController.h"

#include <cmath>

#include "engine/core/FieldCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "src/foundation/ActionExtentions.h"
#include "src/vehicles/BikeRules.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(BikeController)

namespace {
// Share of the way the forks move to their new pose each frame: hides suspension jitter.
constexpr float kForkFollow = 0.5f;
}  // namespace

Wheel* BikeController::FrontWheel() const {
    return Wheels.size() > 0 ? Wheels[0].get() : nullptr;
}

Wheel* BikeController::RearWheel() const {
    return Wheels.size() > 1 ? Wheels[1].get() : nullptr;
}

// ---- creation ----

void BikeController::CheckValues(engine::FieldCheck& check) const {
    CarController::CheckValues(check);
    // Without these the bike cannot hold itself up, or its forks and bars have nothing to move.
    if (Bike.SpeedRollAngle.length() == 0)
        check.Fail("Bike/SpeedRollAngle", "a bike needs its lean by speed");
    if (Bike.RollAngualrLimit.length() == 0)
        check.Fail("Bike/RollAngualrLimit", "a bike needs its roll rate by lean error");
    if (Wheels.size() < 2)
        check.Fail("Wheels", "a bike needs its front wheel first and its rear wheel second");
    if (!Handlebar)
        check.Fail("Handlebar", "a bike needs its handlebar model");
    if (!FrontFork)
        check.Fail("FrontFork", "a bike needs its front fork model");
    if (!RearFork)
        check.Fail("RearFork", "a bike needs its swing-arm model");
    check.Range("Bike/WheelOffsetInMaxRoll", Bike.WheelOffsetInMaxRoll, -1.0, 1.0, "m");
    check.Above("Bike/MaxHeightDiffWheelsForChangeCom", Bike.MaxHeightDiffWheelsForChangeCom, 0.0, 100.0, "m");
    check.Range("Bike/MaxReverseSpeedForCrash", Bike.MaxReverseSpeedForCrash, 0.0, 1e4, "m/s");
    check.Range("Bike/MaxSqrGForceForCrash", Bike.MaxSqrGForceForCrash, 0.0, 1e8, "(m/s)²");
    check.Range("Bike/TargetReverseSpeed", Bike.TargetReverseSpeed, 0.0, 100.0, "m/s");
    check.Range("Bike/MaxLeanForCrash", Bike.MaxLeanForCrash, 0.0, 180.0, "degrees");
}

void BikeController::Awake() {
    // 1.
    CarController::Awake();
    // 2.
    if (!RearForkParent && RearFork)
        CreateRearForkParent();
    // 3.
    if (Handlebar)
        handlebarRest_ = Handlebar->localRotation();
    if (FrontFork)
        frontForkRest_ = FrontFork->localPosition();
    // 4. The swing arm's rotation at rest, seen from the direction it points at the rear wheel.
    if (RearFork && RearWheel()) {
        const engine::Vector3 q = RearFork->InverseTransformPoint(RearWheel()->transform()->position());
        const engine::Vector3 e = engine::Quaternion::LookRotation(-q).eulerAngles();
        RearForkCreationLockRotation = engine::Quaternion::Euler(-e.x, e.y, e.z);
    }
}

void BikeController::CreateRearForkParent() {
    engine::Transform* fork = RearFork.get();
    engine::Transform* parent = fork->parent();
    engine::GameObject* pivot = engine::GameObject::Create(fork->gameObject()->name() + "_Parent", parent);
    pivot->transform()->SetLocalPositionAndRotation(fork->localPosition(), engine::Quaternion::identity());
    fork->SetParent(pivot->transform(), true);
    RearForkParent = pivot->transform();
}

// ---- physics step ----

engine::Vector3 BikeController::GroundNormal() const {
    if (!VehicleIsGrounded)
        return engine::Vector3::up();
    engine::Vector3 sum;
    int grounded = 0;
    for (const engine::Ref<Wheel>& wheel : Wheels) {
        if (wheel && wheel->IsGrounded()) {
            sum += wheel->Hit.normal;
            ++grounded;
        }
    }
    return grounded > 0 ? sum * (1.0f / static_cast<float>(grounded)) : engine::Vector3::up();
}

void BikeController::WeightShift(float pitch) {
    if (!RB || !COM)
        return;
    const Wheel* front = FrontWheel();
    const Wheel* rear = RearWheel();
    const float h = (front->transform()->position().y - rear->transform()->position().y) /
                    Bike.MaxHeightDiffWheelsForChangeCom;
    const engine::Transform* shifted = pitch > 0.0f ? FrontComPosition.get()
                                       : pitch < 0.0f ? RearComPosition.get()
                                                      : nullptr;
    engine::Vector3 com = COM->localPosition();
    if (shifted)
        com = engine::Vector3::Lerp(shifted->localPosition(), com, BikeRules::ComReturnFraction(pitch, h));
    // Moving the centre rebuilds the body's shape: only when it really moves.
    if (!(RB->centerOfMass() == com))
        RB->SetCenterOfMass(com);
}

void BikeController::ReverseStep(engine::Vector3 localVelocity, float dt) {
    Wheel* rear = RearWheel();
    // A touch of torque frees a wheel standing still, so the velocity set below is not held by it.
    rear->SetMotorTorque(rear->RPM() == 0.0f ? -0.001f : 0.0f);
    const float brakeReverse = CarControl && !BlockControl ? CarControl->BrakeReverse() : 0.0f;
    localVelocity.z = BikeRules::ReverseSpeed(Bike, localVelocity.z, brakeReverse, dt);
    RB->SetVelocity(transform()->TransformDirection(localVelocity));
}

void BikeController::FixedUpdate() {
    CarController::FixedUpdate();
    if (!RB)
        return;
    const float dt = engine::Time::fixedDeltaTime();
    engine::Transform* t = transform();
    // 1.
    const engine::Vector3 v = t->InverseTransformDirection(RB->velocity());
    const engine::Vector3 delta = PrevVelocity - v;
    PrevVelocity = v;
    // 2. A crashed bike, or one without both wheels, is left to the car logic and gravity.
    Wheel* front = FrontWheel();
    Wheel* rear = RearWheel();
    if (InCrash || !front || !rear || front->IsDead() || rear->IsDead())
        return;
    // 3. A bike knocked onto its side without a hard knock has crashed too: the lean control would
    // otherwise stand it up off the ground.
    const float lean = BikeRules::LeanAngle(GroundNormal(), t->up(), t->forward());
    if (BikeRules::IsCrash(Bike, delta, v.z, VehicleIsGrounded, lean)) {
        InCrash = true;
        ActionExtentions::SafeInvoke(OnCrashAction);
        BlockControl = true;
        if (COM)
            RB->SetCenterOfMass(COM->localPosition());
        return;
    }
    // 4-6.
    lean_ = lean;
    const bool frontGrounded = front->IsGrounded();
    targetLean_ = BikeRules::TargetLean(Bike.SpeedRollAngle.Evaluate(CurrentSpeed), frontGrounded, VelocityAngle,
                                        HorizontalControl());
    // 7. The rider.
    if (CarControl && !BlockControl) {
        AdditionalYawAngular = frontGrounded ? 0.0f : Bike.MaxYawAngularInAir * dt * CarControl->Horizontal();
        if (VehicleIsGrounded) {
            WeightShift(CarControl->Pitch());
            AdditionalPitchAngular = 0.0f;
        } else {
            AdditionalPitchAngular = Bike.MaxPitchAngularInAir * dt * CarControl->Pitch();
        }
    }
    // 8.
    if (CurrentGear() == -1)
        ReverseStep(v, dt);
    // 9. The roll rate is set, not added: the lean follows the target however the tyres push.
    const engine::Vector3 w = t->InverseTransformDirection(RB->angularVelocity());
    const engine::Vector3 local(w.x + AdditionalPitchAngular, w.y, BikeRules::RollRate(Bike, targetLean_ - lean_));
    // 10. The contacts move across the tyres as the bike leans.
    const float offset = BikeRules::WheelOffset(Bike, lean_);
    for (Wheel* wheel : {front, rear}) {
        engine::Transform* wt = wheel->transform();
        const engine::Vector3 p = wt->localPosition();
        if (p.x != offset)
            wt->SetLocalPosition({offset, p.y, p.z});
    }
    // 11.
    engine::Vector3 world = t->TransformDirection(local);
    world.y += AdditionalYawAngular;
    RB->SetAngularVelocity(world);
}

void BikeController::ResetVehicle() {
    CarController::ResetVehicle();
    InCrash = false;
    BlockControl = false;
    PrevVelocity = engine::Vector3::zero();
}

// ---- frame ----

void BikeController::LateUpdate() {
    CarController::LateUpdate();
    if (!VehicleIsVisible())
        return;
    // 1.
    if (Handlebar)
        Handlebar->SetLocalRotation(handlebarRest_ *
                                    engine::Quaternion::AngleAxis(CurrentSteerAngle, engine::Vector3::up()));
    // 2. The fork slides with the front wheel's suspension travel.
    const Wheel* front = FrontWheel();
    if (FrontFork && front && !front->IsDead()) {
        const engine::Vector3 p = front->transform()->InverseTransformPoint(front->Position);
        FrontFork->SetLocalPosition(
            engine::Vector3::LerpUnclamped(FrontFork->localPosition(), frontForkRest_ + p, kForkFollow));
    }
    // 3. The swing arm swings to keep pointing at the rear wheel.
    const Wheel* rear = RearWheel();
    if (RearFork && RearForkParent && rear && !rear->IsDead()) {
        const engine::Vector3 r = RearForkParent->InverseTransformPoint(rear->Position);
        const engine::Quaternion target =
            RearForkCreationLockRotation * engine::Quaternion::LookRotation({0.0f, -r.y, -r.z});
        RearFork->SetLocalRotation(engine::Quaternion::Lerp(RearFork->localRotation(), target, kForkFollow));
    }
}

}  // namespace curbside
