#include "src/ai/PursuitAIControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "src/ai/AIStuckRules.h"
#include "src/ai/DriftAIRules.h"
#include "src/ai/PursuitAIConfigAsset.h"
#include "src/ai/PursuitAIRules.h"
#include "src/ai/RaceAIRules.h"
#include "src/vehicles/CarController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(PursuitAIControl)

namespace {
constexpr float kRayStartMargin = 0.1f;  // m beyond half the car's largest size the sight ray starts
constexpr float kSameSpot = 1e-5f;       // m; closer, car and target have no direction between them
}  // namespace

void PursuitAIControl::Start() {
    BaseAIControl::Start();
    const auto* pursuit = dynamic_cast<const PursuitAIConfigAsset*>(AIConfigAsset.get());
    pursuitConfig_ = pursuit ? pursuit->PursuitAIConfig : curbside::PursuitAIConfig{};
    ignoreObstacleSqr_ =
        pursuitConfig_.VisibilityAreaIgnoreObstacle * pursuitConfig_.VisibilityAreaIgnoreObstacle;
    const CarController* car = Car();
    const engine::Vector3 s = car ? car->Bounds.size : engine::Vector3::zero();
    startHitPointDistance_ = std::max({s.x, s.y, s.z}) / 2.0f + kRayStartMargin;
}

void PursuitAIControl::FixedUpdate() {
    if (!Car())
        return;
    const float dt = engine::Time::fixedDeltaTime();
    if (ReverseStep(dt))
        return;
    ForwardStep(dt);
    DetectTarget();
}

void PursuitAIControl::Wait() {
    SetHorizontal(0.0f);
    SetAcceleration(0.0f);
    SetBrakeReverse(0.0f);
    SetHandBrake(true);
}

void PursuitAIControl::ForwardStep(float dt) {
    CarController& car = *Car();
    engine::Rigidbody* target = TargetRB.get();
    // 1. Waiting; a target that has gone (destroyed) leaves nothing to chase either.
    if (!inPursuit_ || !target) {
        Wait();
        return;
    }
    // 2.
    SetHandBrake(false);
    const engine::Vector3 p = target->position(), w = target->velocity();
    targetPoint_ = PursuitAIRules::PredictedPoint(p, w, OffsetToTargetPoint(), SpeedFactorToTargetPoint());
    turnPredictionPoint_ =
        PursuitAIRules::PredictedPoint(p, w, OffsetTurnPrediction(), SpeedFactorToTurnPrediction());
    // 3-4.
    const engine::Transform* t = transform();
    const engine::Vector3 localTarget = t->InverseTransformPoint(targetPoint_);
    const float a = std::fabs(DriftAIRules::AngleFromForward(t->InverseTransformPoint(turnPredictionPoint_)));
    const float u =
        PursuitAIRules::AimedSpeed(a, LookAngleSppedFactor(), MinSpeed(), MaxSpeed(), localTarget.z < 0.0f);
    // 5.
    const float v = car.CurrentSpeed;
    const float x = RaceAIRules::Pedal(u, v);
    SetAcceleration(std::max(x, 0.0f));
    SetBrakeReverse(std::max(-x, 0.0f));
    // 6.
    SetHorizontal(DriftAIRules::Steer(DriftAIRules::AngleFromForward(localTarget), car.Steer.MaxSteerAngle,
                                      SetSteerAngleMultiplayer()));
    // 7. Stuck: back up with the pedal it was pressing and the wheels turned the other way.
    const bool stuck =
        v < AIStuckRules::kStuckSpeed && Acceleration() + BrakeReverse() > AIStuckRules::kStuckPedal;
    StuckStep(dt, stuck, Acceleration() + BrakeReverse());
}

void PursuitAIControl::DetectTarget() {
    // 1. Once noticed, the target is chased for good.
    engine::Rigidbody* target = TargetRB.get();
    if (inPursuit_ || !target)
        return;
    const engine::Transform* t = transform();
    const engine::Vector3 car = t->position(), at = target->position();
    // 2. Close by, no line of sight is needed.
    if (PursuitAIRules::WithinIgnoreRange(car, at, ignoreObstacleSqr_)) {
        inPursuit_ = true;
        return;
    }
    // 3. Further off, a sight test now and then.
    const float now = engine::Time::time();
    if (now - lastHitTime_ < pursuitConfig_.HitDellayTime)
        return;
    lastHitTime_ = now;
    const engine::Vector3 between = at - car;
    const float gap = between.magnitude();
    if (gap <= kSameSpot)
        return;
    const engine::Vector3 d = between / gap;
    const engine::Vector3 origin =
        car + d * startHitPointDistance_ + engine::Vector3{0.0f, pursuitConfig_.HitPointHeight, 0.0f};
    hit_ = {};
    // Trigger volumes (checkpoints, zones) are seen through.
    const bool any =
        engine::Physics::Raycast(origin, d, hit_, pursuitConfig_.VisibilityArea,
                                 pursuitConfig_.ObstacleHitMask, engine::QueryTriggerInteraction::Ignore);
    inPursuit_ = PursuitAIRules::SeenAhead(d, t->forward(), any && hit_.rigidbody() == target);
}

}  // namespace curbside
