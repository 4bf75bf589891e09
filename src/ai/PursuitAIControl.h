#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "src/ai/BaseAIControl.h"
#include "src/ai/PursuitAIConfig.h"

namespace curbside {

// The chasing driver (a police car): it follows no path. It waits with the handbrake on until it
// notices its target, a rigid body (the player's car): when the target comes within the short range,
// or stands in front of it in line of sight within the long range. From then on it chases for good,
// steering at a point predicted ahead of the target from the target's velocity and slowing in sharp
// turns. Stuck, it backs up, or resets the car when stuck again soon after.
class PursuitAIControl : public BaseAIControl {
public:
    // --- designer fields ---
    engine::Ref<engine::Rigidbody> TargetRB;  ///< the body to chase; none: the driver waits

    ENGINE_FIELDS_WITH_BASE(BaseAIControl, TargetRB)

    const curbside::PursuitAIConfig& PursuitAIConfig() const { return pursuitConfig_; }
    engine::Vector3 TargetPoint() const { return targetPoint_; }
    engine::Vector3 TurnPredictionPoint() const { return turnPredictionPoint_; }
    float VisibilityAreaIgnoreObstacleSqr() const { return ignoreObstacleSqr_; }
    float LastHitTime() const { return lastHitTime_; }
    float StartHitPointDistance() const { return startHitPointDistance_; }
    bool InPursuit() const { return inPursuit_; }

    void Start() override;
    void FixedUpdate() override;

private:
    void ForwardStep(float dt);
    void DetectTarget();
    void Wait();

    curbside::PursuitAIConfig pursuitConfig_;
    engine::Vector3 targetPoint_;
    engine::Vector3 turnPredictionPoint_;
    float ignoreObstacleSqr_ = 0.0f;
    float lastHitTime_ = 0.0f;
    float startHitPointDistance_ = 0.0f;  ///< m from the car's position the sight ray starts
    engine::RaycastHit hit_{};
    bool inPursuit_ = false;
};

}  // namespace curbside
