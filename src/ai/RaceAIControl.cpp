#include "src/ai/RaceAIControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "src/ai/AIStuckRules.h"
#include "src/ai/RaceAIConfigAsset.h"
#include "src/ai/RaceAIRules.h"
#include "src/vehicles/CarController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(RaceAIControl)

namespace {
constexpr float kCentreRayAhead = 1.0f;  // m the centre ray starts ahead of the nose
// Backward stretches (level lines): the gentle speed a car backs at, and the braking it plans with to
// stop where the direction of travel changes.
constexpr float kBackingSpeed = 2.0f;     // m/s
constexpr float kStopDeceleration = 2.5f;  // m/s²
constexpr float kStopCreep = 0.3f;         // m/s still allowed on the last centimetres
constexpr float kTurnPastCusp = 0.7f;      // m the progress skips on once the car stands at a turning point
}  // namespace

void RaceAIControl::Start() {
    PositioningAIControl::Start();
    if (!Started())
        return;
    const auto* race = dynamic_cast<const RaceAIConfigAsset*>(AIConfigAsset.get());
    raceConfig_ = race ? race->RaceAIConfig : curbside::RaceAIConfig{};
    PlaceRayOrigins();
}

void RaceAIControl::PlaceRayOrigins() {
    const CarController* car = Car();
    const engine::Vector3 s = car ? car->Bounds.size : engine::Vector3::zero();
    const engine::Vector3 c = car ? car->Bounds.center : engine::Vector3::zero();
    const float h = raceConfig_.HitPointHeight;
    const float wm = s.x / 2.0f + raceConfig_.OffsetForMainHitPoints;
    const float wa = s.x / 2.0f + raceConfig_.OffsetForAdditionalHitPoints;
    mainHitPoints_ = {engine::Vector3{-wm, h, s.z / 2.0f}, engine::Vector3{wm, h, s.z / 2.0f},
                      engine::Vector3{c.x, h, s.z / 2.0f + kCentreRayAhead}};
    additionalHitPoints_ = {engine::Vector3{-wa, h, -s.z / 2.0f}, engine::Vector3{wa, h, -s.z / 2.0f}};
    carLength_ = s.z;
    distanceToAheadCollider_ = std::numeric_limits<float>::max();
}

void RaceAIControl::FixedUpdate() {
    CarController* car = Car();
    if (!car || !AIPath)
        return;
    const float dt = engine::Time::fixedDeltaTime();
    // 1. The end of an open path: stand on the handbrake.
    if (!AIPath->LoopedPath) {
        SetHandBrake(ProgressDistance >= AIPath->Length());
        if (HandBrake()) {
            SetHorizontal(0.0f);
            SetAcceleration(0.0f);
            SetBrakeReverse(0.0f);
            return;
        }
    } else {
        SetHandBrake(false);
    }
    // 2.
    PositioningAIControl::FixedUpdate();
    // 3-4.
    // A back-up runs its course with the controls it began with.
    if (ReverseStep(dt))
        return;
    if (progressPoint_.Reverse || StretchEnd() < AIPath->Length())
        BackwardStretchStep(dt);
    else
        ForwardStep(dt);
    MainRays();
    AdditionalRays();
}

float RaceAIControl::LocalAngleTo(engine::Vector3 worldPoint, bool fromTail) const {
    engine::Vector3 local = transform()->InverseTransformPoint(worldPoint);
    local.y = 0.0f;
    if (fromTail)
        local = engine::Vector3{-local.x, 0.0f, -local.z};
    if (local.sqrMagnitude() <= 0.0f)
        return 0.0f;
    const float angle = engine::Vector3::Angle(engine::Vector3::forward(), local);
    return local.x >= 0.0f ? angle : -angle;
}

void RaceAIControl::ForwardStep(float dt) {
    CarController& car = *Car();
    curbside::AIPath& path = *AIPath;
    const float v = car.CurrentSpeed;
    // 1.
    targetPoint_ = path.GetRoutePoint(ProgressDistance + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * v);
    turnPredictionPoint_ =
        path.GetRoutePoint(ProgressDistance + OffsetTurnPrediction() + SpeedFactorToTurnPrediction() * v);
    // 2-4.
    const float a = std::fabs(LocalAngleTo(turnPredictionPoint_.Position, false));
    const float f = RaceAIRules::BendSpeedFactor(a, LookAngleSppedFactor());
    float u = RaceAIRules::AimedSpeed(MinSpeed(), MaxSpeed(), SpeedLimit, f);
    // 5.
    if (engine::Rigidbody* ahead = aheadRB_.get())
        u = RaceAIRules::BehindCarSpeed(u, ahead->velocity().magnitude(), raceConfig_.Aggressiveness,
                                        distanceToAheadCollider_, raceConfig_.ObstacleHitDistance);
    // 6.
    const float target = std::min(SpeedLimit, u);
    const float x = RaceAIRules::Pedal(target, v);
    SetAcceleration(std::max(x, 0.0f));
    SetBrakeReverse(std::max(-x, 0.0f));
    // 7.
    const float L = targetPoint_.OvertakeZoneLeft, R = targetPoint_.OvertakeZoneRight;
    RaceAIRules::Hits hits;
    hits.left = mainHit_[0];
    hits.right = mainHit_[1];
    hits.centre = mainHit_[2];
    hits.leftDistance = mainHits_[0].distance;
    hits.rightDistance = mainHits_[1].distance;
    hits.rearLeft = additionalHit_[0];
    hits.rearRight = additionalHit_[1];
    const bool coin = hits.left && hits.right && OffsetToTargetPoint() == 0.0f && engine::Random::value() < 0.5f;
    const float o = RaceAIRules::OffsetTarget(hits, CurrentHorizontalOffset, L, R, OffsetToTargetPoint(), coin);
    // 8.
    const float g = RaceAIRules::OffsetGain(static_cast<bool>(aheadRB_), distanceToAheadCollider_,
                                            raceConfig_.ObstacleHitDistance);
    CurrentHorizontalOffset =
        RaceAIRules::MoveOffset(CurrentHorizontalOffset, o, dt * raceConfig_.ChangeHorizontalOffsetSpeed * g, L, R);
    // 9.
    horizontalOffset_ =
        engine::Vector3::Cross(targetPoint_.Direction.normalized(), transform()->up()) * -CurrentHorizontalOffset;
    // 10.
    const float angle = LocalAngleTo(targetPoint_.Position + horizontalOffset_, false);
    const float maxSteer = car.Steer.MaxSteerAngle > 0.0f ? car.Steer.MaxSteerAngle : 1.0f;
    SetHorizontal(std::clamp(angle / maxSteer * SetSteerAngleMultiplayer(), -1.0f, 1.0f));
    // 11.
    // A waypoint limit under 2 m/s (into a parking bay) makes crawling the aim, not a sign of being
    // stuck: there the car counts as stuck below half its aimed speed.
    const bool stuck = v < std::min(AIStuckRules::kStuckSpeed, 0.5f * target) &&
                       Acceleration() + BrakeReverse() > AIStuckRules::kStuckPedal;
    StuckStep(dt, stuck, Acceleration() + BrakeReverse());
}

float RaceAIControl::StretchEnd() const {
    const curbside::AIPath& path = *AIPath;
    if (path.LoopedPath)
        return path.Length();
    // The waypoint list is short (a level's line); walking it is cheaper than keeping a table in step.
    const auto& w = path.Waypoints;
    float sum = 0.0f;
    for (std::size_t i = 1; i < w.size(); ++i) {
        const float start = sum;
        sum += (w[i].position() - w[i - 1].position()).magnitude();
        if (sum <= ProgressDistance)
            continue;
        // The stretch toward waypoint i holds the progress; find where its direction changes.
        for (std::size_t k = i + 1; k < w.size(); ++k) {
            if (w[k].Reverse != w[i].Reverse)
                return sum;
            sum += (w[k].position() - w[k - 1].position()).magnitude();
        }
        (void)start;
        return path.Length();
    }
    return path.Length();
}

void RaceAIControl::BackwardStretchStep(float dt) {
    CarController& car = *Car();
    curbside::AIPath& path = *AIPath;
    const bool backwards = progressPoint_.Reverse;
    const float end = StretchEnd();
    const float v = car.CurrentSpeed;
    // Standing at a turning point: carry on along the next stretch.
    const float toEnd = end - ProgressDistance;
    if (end < path.Length() && toEnd < kTurnPastCusp && v < 0.4f) {
        ProgressDistance = end + kTurnPastCusp;
        progressPoint_ = path.GetRoutePoint(ProgressDistance);
        SpeedLimit = progressPoint_.SpeedLimit;
        return;
    }
    // Steering: a point ahead on this stretch, never beyond where it ends.
    const float look = std::clamp(OffsetToTargetPoint() * 0.5f + SpeedFactorToTargetPoint() * v, 2.5f, 9.0f);
    targetPoint_ = path.GetRoutePoint(std::min(ProgressDistance + look, end + 1.0f));
    turnPredictionPoint_ = targetPoint_;
    const float angle = LocalAngleTo(targetPoint_.Position, backwards);
    const float maxSteer = car.Steer.MaxSteerAngle > 0.0f ? car.Steer.MaxSteerAngle : 1.0f;
    const float steer = std::clamp(angle / maxSteer * SetSteerAngleMultiplayer(), -1.0f, 1.0f);
    SetHorizontal(backwards ? -steer : steer);
    // Speed: the limit, and no faster than lets the car stop where the stretch ends.
    float limit = backwards ? std::min(SpeedLimit, kBackingSpeed) : SpeedLimit;
    if (end < path.Length())
        limit = std::min(limit, std::sqrt(2.0f * kStopDeceleration * std::max(toEnd - 0.3f, 0.0f)) + kStopCreep);
    const engine::Vector3 travel = transform()->forward() * (backwards ? -1.0f : 1.0f);
    const float along = engine::Vector3::Dot(car.RB ? car.RB->velocity() : engine::Vector3::zero(), travel);
    const float x = along < -0.3f ? 1.0f : RaceAIRules::Pedal(limit, std::max(along, 0.0f));
    // Backwards the brake pedal drives (the automatic box reverses on it) and the throttle brakes;
    // moving the wrong way, the pedal that drives also stops the car first.
    const float drive = std::max(x, 0.0f), brake = std::max(-x, 0.0f);
    SetAcceleration(backwards ? brake : drive);
    SetBrakeReverse(backwards ? drive : brake);
    // Crawling into a bay is not being stuck; standing still with the pedal down is.
    const bool stuck =
        along < std::min(AIStuckRules::kStuckSpeed, 0.5f * limit) && drive > AIStuckRules::kStuckPedal;
    StuckStep(dt, stuck, Acceleration() + BrakeReverse());
}

void RaceAIControl::MainRays() {
    const float now = engine::Time::time();
    if (now - lastMainHitsTime_ < raceConfig_.MainHitDellayTime)
        return;
    aheadRB_ = nullptr;
    distanceToAheadCollider_ = std::numeric_limits<float>::max();
    lastMainHitsTime_ = now;
    const engine::Transform* t = transform();
    const float range = raceConfig_.ObstacleHitDistance;
    for (std::size_t i = 0; i < mainHitPoints_.size(); ++i) {
        const engine::Vector3 local = mainHitPoints_[i];
        const engine::Vector3 origin = t->TransformPoint(local);
        const engine::Vector3 direction =
            t->TransformDirection(engine::Vector3{-local.x * raceConfig_.OffsetForMainHitDirections, 0.0f, range}
                                      .normalized());
        const float length = i < 2 ? range : range * 0.5f;
        engine::RaycastHit& hit = mainHits_[i];
        hit = {};
        mainHit_[i] = engine::Physics::Raycast(origin, direction, hit, length, AiDetectionMask(),
                                               engine::QueryTriggerInteraction::Collide);
        if (mainHit_[i] && hit.distance < distanceToAheadCollider_) {
            distanceToAheadCollider_ = hit.distance;
            aheadRB_ = hit.rigidbody();
        }
    }
}

void RaceAIControl::AdditionalRays() {
    const float now = engine::Time::time();
    if (now - lastAdditionalHitsTime_ < raceConfig_.AdditionalHitDellayTime)
        return;
    lastAdditionalHitsTime_ = now;
    const engine::Transform* t = transform();
    const engine::Vector3 forward = t->forward();
    for (std::size_t i = 0; i < additionalHitPoints_.size(); ++i) {
        engine::RaycastHit& hit = additionalHits_[i];
        hit = {};
        additionalHit_[i] = engine::Physics::Raycast(t->TransformPoint(additionalHitPoints_[i]), forward, hit,
                                                     raceConfig_.ObstacleHitDistance + carLength_, AiDetectionMask(),
                                                     engine::QueryTriggerInteraction::Collide);
    }
}

}  // namespace curbside
