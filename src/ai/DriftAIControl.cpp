/*
 * Drives a car along its path each physics step so that it slides through sharp bends and slows
 * behind a car in front. The base class moves the progress distance on, the forward step turns
 * that distance into two route points, a speed and the controls, and a timed ray then records the
 * body ahead. That record is shared between steps: the ray runs last, so the speed calculation
 * works with what an earlier step found. A running back-up skips both the driving and the ray.
 */
#include "src/ai/DriftAIControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "src/ai/AIStuckRules.h"
#include "src/ai/DriftAIConfigAsset.h"
#include "src/ai/DriftAIRules.h"
#include "src/ai/RaceAIRules.h"
#include "src/vehicles/CarController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(DriftAIControl)

namespace {
constexpr float kRayStartMargin = 0.5f;  // m beyond half the car's largest size the ray starts
constexpr float kMinSpeedForDirection = 1e-5f;  // m/s; slower, the car has no direction of motion
}  // namespace

void DriftAIControl::Start() {
    PositioningAIControl::Start();
    // The base start has already disabled the driver if it found no path, no waypoints or no
    // settings.
    if (!Started())
        return;
    const auto* drift = dynamic_cast<const DriftAIConfigAsset*>(AIConfigAsset.get());
    // An empty asset, or one of another type, falls back to the default drift settings.
    driftConfig_ = drift ? drift->DriftAIConfig : curbside::DriftAIConfig{};
    const CarController* car = Car();
    const engine::Vector3 s = car ? car->Bounds.size : engine::Vector3::zero();
    startPointDistance_ = std::max({s.x, s.y, s.z}) / 2.0f + kRayStartMargin;
    distanceToAheadRB_ = std::numeric_limits<float>::max();
}

void DriftAIControl::FixedUpdate() {
    CarController* car = Car();
    if (!car || !AIPath)
        return;
    const float dt = engine::Time::fixedDeltaTime();
    // 1. The end of an open path: stand on the handbrake.
    if (Finished()) {
        // All four controls are written because the early return skips the steps that would
        // otherwise replace their previous values.
        SetHandBrake(true);
        SetHorizontal(0.0f);
        SetAcceleration(0.0f);
        SetBrakeReverse(0.0f);
        return;
    }
    // 2.
    PositioningAIControl::FixedUpdate();
    // 3. A back-up runs its course with the controls it began with.
    if (ReverseStep(dt))
        return;
    // 4.
    ForwardStep(dt);
    LookAheadRay();
}

void DriftAIControl::ForwardStep(float dt) {
    // Relies on FixedUpdate having returned early when the car or the path is missing.
    CarController& car = *Car();
    curbside::AIPath& path = *AIPath;
    const float v = car.CurrentSpeed;
    // 1.
    targetPoint_ =
        path.GetRoutePoint(ProgressDistance + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * v);
    // The speed factor acts as a time: 0.5 at 20 m/s adds 10 m to the look-ahead.
    turnPredictionPoint_ =
        path.GetRoutePoint(ProgressDistance + OffsetTurnPrediction() + SpeedFactorToTurnPrediction() * v);
    targetPointResult_ = (targetPoint_.Position + turnPredictionPoint_.Position) * 0.5f;
    // 2.
    const float a = DriftAIRules::AngleFromForward(transform()->InverseTransformPoint(targetPointResult_));
    // 3.
    const float f = RaceAIRules::BendSpeedFactor(std::fabs(a), LookAngleSppedFactor());
    float u = DriftAIRules::AimedSpeed(MinSpeed(), MaxSpeed(), f);
    // 4.
    if (engine::Rigidbody* ahead = aheadRB_.get())
        u = DriftAIRules::BehindCarSpeed(u, ahead->velocity().magnitude(), distanceToAheadRB_,
                                         driftConfig_.ObstacleHitDistance);
    // 5-7.
    const float x = DriftAIRules::RawPedal(std::min(u, SpeedLimit), v);
    // Aiming for 15 m/s while doing 20 gives x = -0.25, which in a sharp bend without a slide
    // pulls the handbrake and leaves both pedals at 0.
    const DriftAIRules::Pedals pedals =
        DriftAIRules::DriftPedals(x, a, LookAngleSppedFactor(), car.VelocityAngle);
    SetHandBrake(pedals.handBrake);
    SetAcceleration(pedals.acceleration);
    SetBrakeReverse(pedals.brakeReverse);
    // 8.
    SetHorizontal(DriftAIRules::Steer(a, car.Steer.MaxSteerAngle, SetSteerAngleMultiplayer()));
    // 9. Stuck: back up at full reverse with the wheels turned the other way.
    const bool stuck =
        v < AIStuckRules::kStuckSpeed && Acceleration() + BrakeReverse() > AIStuckRules::kStuckPedal;
    // The pedal choice above may have pulled the handbrake, and a back-up keeps the controls it
    // began with, so it has to be released here.
    if (StuckStep(dt, stuck, 1.0f) == AIStuckRules::Action::Reverse)
        SetHandBrake(false);
}

void DriftAIControl::LookAheadRay() {
    const float now = engine::Time::time();
    // Between casts the last body and distance stay in force, though ForwardStep reads that body's
    // speed afresh.
    if (now - lastMainHitTime_ < driftConfig_.HitDellayTime)
        return;
    // 1.
    aheadRB_ = nullptr;
    lastMainHitTime_ = now;
    distanceToAheadRB_ = std::numeric_limits<float>::max();
    // 2. Between where the nose points and where the car goes.
    const engine::Transform* t = transform();
    const CarController& car = *Car();
    const engine::Vector3 velocity = car.RB ? car.RB->velocity() : engine::Vector3::zero();
    // Near standstill the velocity gives no usable direction, so the heading alone sets the ray.
    const engine::Vector3 motion =
        velocity.magnitude() > kMinSpeedForDirection ? velocity.normalized() : engine::Vector3::zero();
    // Both parts have length 1 when the car moves, so in a slide at 90 degrees to the nose the ray
    // points 45 degrees off it.
    const engine::Vector3 d = (t->forward() + motion) * 0.5f;
    // Going straight backwards the two cancel: there is no "ahead" to look along.
    if (d.sqrMagnitude() < 1e-8f)
        return;
    // 3-4.
    const engine::Vector3 origin =
        t->TransformPoint(engine::Vector3{0.0f, driftConfig_.HitPointHeight, 0.0f}) + d * startPointDistance_;
    mainHit_ = {};
    if (engine::Physics::Raycast(origin, d.normalized(), mainHit_, driftConfig_.ObstacleHitDistance,
                                 AiDetectionMask(), engine::QueryTriggerInteraction::Collide)) {
        // If the hit has no rigid body, aheadRB_ stays empty and ForwardStep ignores this
        // distance.
        distanceToAheadRB_ = mainHit_.distance;
        aheadRB_ = mainHit_.rigidbody();
    }
}

}  // namespace curbside
