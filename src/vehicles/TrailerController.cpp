#include "src/vehicles/TrailerController.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldCheck.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "src/effects/CarLighting.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(TrailerController)

namespace {
// The slack snaps shut below this gap, m.
constexpr float kSlackSnap = 0.01f;
// The pull-in hold ends once the hitch points are this close, m².
constexpr float kMeetSqr = 0.0025f;
// A whisper of torque keeps the wheels' solver awake without driving them, N·m.
constexpr float kIdleMotorTorque = 1e-7f;
// Support leg speed, m/s.
constexpr float kSupportSpeed = 1.0f;
// The hitch joint's soft linear limit.
constexpr float kSlackSpring = 10000000.0f;  // N/m
constexpr float kSlackDamper = 1000000.0f;   // N·s/m
}  // namespace

void TrailerController::CheckValues(engine::FieldCheck& check) const {
    VehicleController::CheckValues(check);
    check.Range("ConnectSpeed", ConnectSpeed, 0.0, 1000.0, "1/s");
    check.Above("JointConfig/BrakeForce", JointConfig.BrakeForce, 0.0, 1e12, "N");
    check.Above("JointConfig/BreakTorque", JointConfig.BreakTorque, 0.0, 1e12, "N·m");
}

// ---- creation ----

void TrailerController::Awake() {
    VehicleController::Awake();
    if (!TrailerSupportObject)
        engine::Log::Error("[{0}] trailer without TrailerSupportObject", gameObject()->name());
    supportTarget_ = DisconnectedSupportPosition;
    if (!CarLighting)
        CarLighting = GetComponent<curbside::CarLighting>();
}

// ---- hitching ----

engine::ConfigurableJoint* TrailerController::HitchJoint() const {
    engine::ConfigurableJoint* joint = joint_.get();
    // The world removes a broken joint at once; the component lingers until the frame ends.
    return joint && !joint->broken() && !joint->IsMarkedForDestroy() ? joint : nullptr;
}

float TrailerController::HitchGap() const {
    CarController* car = ConnectedToCar.get();
    if (!car || !TrailerConnectorPosition || !car->TrailerConnectorPosition)
        return 0.0f;
    return engine::Vector3::Distance(TrailerConnectorPosition->position(),
                                     car->TrailerConnectorPosition->position());
}

void TrailerController::ConnectVehicle(CarController* car) {
    // 1.
    CarController* previous = ConnectedToCar.get();
    ConnectedToCar = car;
    // 2.
    if (previous) {
        if (curbside::CarLighting* lights = carLighting_.get())
            lights->SetAdditionalLighting(nullptr);
        carLighting_ = nullptr;
        if (curbside::CarLighting* own = CarLighting.get())
            own->SwithOffAllLights();
        DestroyJoint();
    }
    // 3.
    if (car) {
        CreateJoint(*car);
        carLighting_ = car->GetComponentInChildren<curbside::CarLighting>();
        if (curbside::CarLighting* lights = carLighting_.get()) {
            lights->SetAdditionalLighting(CarLighting.get());
            // The switching calls only reach the trailer from now on; its lamps start from the car's
            // present state so the tail lamps are not dark behind lit headlights.
            if (curbside::CarLighting* own = CarLighting.get())
                if (lights->MainLightsIsOn())
                    own->SetActiveMainLights(true);
        }
    }
    // 4.
    supportTarget_ = car ? ConnectedSupportPosition : DisconnectedSupportPosition;
}

void TrailerController::CreateJoint(CarController& car) {
    if (!RB || !car.RB || !TrailerConnectorPosition || !car.TrailerConnectorPosition) {
        engine::Log::Error("[{0}] trailer cannot hitch to {1}: a rigid body or hitch point is missing",
                           gameObject()->name(), car.gameObject()->name());
        return;
    }
    engine::Transform* t = transform();
    // 1. Build the joint's frame as if the trailer stood aligned with the car.
    const engine::Quaternion saved = t->rotation();
    t->SetRotation(car.transform()->rotation());
    // 2.
    engine::ConfigurableJoint* joint = gameObject()->AddComponent<engine::ConfigurableJoint>();
    joint->SetConnectedBody(car.RB.get());
    joint->SetAutoConfigureConnectedAnchor(false);
    joint->SetConnectedAnchor(car.TrailerConnectorPosition->localPosition());
    joint->SetAnchor(TrailerConnectorPosition->localPosition());
    joint->SetAxis(JointConfig.Axis);
    joint->SetXMotion(JointConfig.XMotion);
    joint->SetYMotion(JointConfig.YMotion);
    joint->SetZMotion(JointConfig.ZMotion);
    joint->SetAngularXMotion(JointConfig.AngularXMotion);
    joint->SetAngularYMotion(JointConfig.AngularYMotion);
    joint->SetAngularZMotion(JointConfig.AngularZMotion);
    engine::SoftJointLimit limit = joint->highAngularXLimit();
    limit.limit = JointConfig.HighAngularXLimit;
    joint->SetHighAngularXLimit(limit);
    limit = joint->lowAngularXLimit();
    limit.limit = JointConfig.LowAngularXLimit;
    joint->SetLowAngularXLimit(limit);
    limit = joint->angularYLimit();
    limit.limit = JointConfig.AngularYLimit;
    joint->SetAngularYLimit(limit);
    limit = joint->angularZLimit();
    limit.limit = JointConfig.AngularZLimit;
    joint->SetAngularZLimit(limit);
    joint->CaptureRestRotation();
    // 3.
    t->SetRotation(saved);
    // 4. The slack is the gap the car left; it is pulled in over the next steps.
    limit = joint->linearLimit();
    limit.limit = engine::Vector3::Distance(TrailerConnectorPosition->position(),
                                            car.TrailerConnectorPosition->position());
    joint->SetLinearLimit(limit);
    joint->SetLinearLimitSpring({kSlackSpring, kSlackDamper});
    // 5.
    joint->SetBreakForce(JointConfig.BrakeForce);
    joint->SetBreakTorque(JointConfig.BreakTorque);
    joint->SetEnableCollision(false);
    joint_ = joint;
    // 6.
    AfterJointCreate = true;
}

void TrailerController::DestroyJoint() {
    if (engine::ConfigurableJoint* joint = joint_.get())
        engine::Destroy(joint);
    joint_ = nullptr;
    AfterJointCreate = false;
}

// ---- physics step ----

float TrailerController::NextSlack(float slack, float connectSpeed, float dt) {
    const float next = slack - slack * engine::Mathf::Clamp01(connectSpeed * dt);
    return next < kSlackSnap ? 0.0f : next;
}

void TrailerController::FixedUpdate() {
    const float dt = engine::Time::fixedDeltaTime();
    // 1.
    VehicleController::FixedUpdate();
    // 2.
    SupportStep(dt);
    CarController* car = ConnectedToCar.get();
    engine::ConfigurableJoint* joint = HitchJoint();
    // 3. The world removed a joint that carried too much: unhitch through the car, so it raises
    // its OnConnectTrailer.
    if (!joint && car) {
        if (car->ConnectedTrailer.get() == this)
            car->TryConnectDisconnectTrailer();
        else
            ConnectVehicle(nullptr);
        car = ConnectedToCar.get();
        joint = HitchJoint();
    }
    // 4. The car is gone.
    if (joint && !car) {
        DestroyJoint();
        joint = nullptr;
    }
    // 5. Held still while the slack closes, so the pull does not fling it at the car.
    if (AfterJointCreate && joint && car && RB) {
        RB->SetVelocity(engine::Vector3::zero());
        RB->SetAngularVelocity(engine::Vector3::zero());
        const engine::Vector3 gap =
            TrailerConnectorPosition->position() - car->TrailerConnectorPosition->position();
        if (gap.sqrMagnitude() < kMeetSqr)
            AfterJointCreate = false;
    }
    (void)dt;
    WheelsStep(dt);
}

void TrailerController::SupportStep(float dt) {
    engine::GameObject* support = TrailerSupportObject.get();
    if (!support)
        return;
    engine::Transform* t = support->transform();
    const engine::Vector3 position = t->localPosition();
    if ((position - supportTarget_).sqrMagnitude() >= 1e-10f)
        t->SetLocalPosition(engine::Vector3::MoveTowards(position, supportTarget_, kSupportSpeed * dt));
}

void TrailerController::WheelsStep(float dt) {
    engine::ConfigurableJoint* joint = HitchJoint();
    CarController* car = ConnectedToCar.get();
    float brake = 1.0f;
    float motor = 0.0f;
    if (joint && joint->linearLimit().limit > 0.0f) {
        engine::SoftJointLimit limit = joint->linearLimit();
        limit.limit = NextSlack(limit.limit, ConnectSpeed, dt);
        joint->SetLinearLimit(limit);
        brake = 0.0f;
        motor = kIdleMotorTorque;
    } else if (car && joint) {
        brake = car->CurrentBrake;
        motor = car->CurrentGear() != 0 ? kIdleMotorTorque : 0.0f;
    }
    for (const engine::Ref<Wheel>& ref : Wheels) {
        if (Wheel* wheel = ref.get()) {
            wheel->SetMotorTorque(motor, true);
            wheel->SetBrakeTorque(brake);
        }
    }
}

}  // namespace curbside
