#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "src/ai/DriftAIConfig.h"
#include "src/ai/PositioningAIControl.h"
#include "src/ai/RoutePoint.h"

namespace curbside {

// The drifting driver. It follows its path aiming between the near steering target and the farther
// bend point, picks its speed from the bend angle alone (between its settings' bounds, under the
// path's limit), and when a bend is sharp while the car is not yet sliding it pulls the handbrake
// instead of braking, so the tail swings out and the car slides through. One ray along the mean of
// its heading and its motion watches for a car ahead, whose speed it takes when close. Stuck, it
// backs up at full reverse, or resets the car when stuck again soon after. It never steps aside.
class DriftAIControl : public PositioningAIControl {
public:
    const curbside::DriftAIConfig& DriftAIConfig() const { return driftConfig_; }
    // The point steered at: midway between the two route points below.
    engine::Vector3 TargetPointResult() const { return targetPointResult_; }
    const RoutePoint& TargetPoint() const { return targetPoint_; }
    const RoutePoint& TurnPredictionPoint() const { return turnPredictionPoint_; }
    engine::Rigidbody* AheadRB() const { return aheadRB_.get(); }
    float DistanceToAheadRB() const { return distanceToAheadRB_; }
    float LastMainHitTime() const { return lastMainHitTime_; }
    float StartPointDistance() const { return startPointDistance_; }

    void Start() override;
    void FixedUpdate() override;

private:
    void ForwardStep(float dt);
    void LookAheadRay();

    curbside::DriftAIConfig driftConfig_;
    engine::Vector3 targetPointResult_;
    RoutePoint targetPoint_;
    RoutePoint turnPredictionPoint_;
    engine::Ref<engine::Rigidbody> aheadRB_;
    float distanceToAheadRB_ = 0.0f;
    engine::RaycastHit mainHit_{};
    float lastMainHitTime_ = 0.0f;
    float startPointDistance_ = 0.0f;  ///< m ahead of the car's centre the ray starts
};

}  // namespace curbside
