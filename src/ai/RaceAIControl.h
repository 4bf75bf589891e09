#pragma once
#include <array>

#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "src/ai/PositioningAIControl.h"
#include "src/ai/RaceAIConfig.h"
#include "src/ai/RoutePoint.h"

namespace curbside {

// The racing driver. It follows its path as fast as the bends and the waypoints' limits allow, slows
// down behind a car in front, steps sideways within the path's overtake zones to get past, and when
// it is stuck it backs up for a while, or resets the car when it is stuck again soon after. It sees
// other cars only through five short rays on the AI-detection layer: three forward from the front
// corners and centre, two along the flanks from the rear corners.
//
// On a level's line, stretches marked for reversing are driven backwards: the tail aims at the
// target, the brake pedal drives, and the car stops before each change of direction.
class RaceAIControl : public PositioningAIControl {
public:
    const RoutePoint& TargetPoint() const { return targetPoint_; }
    const RoutePoint& TurnPredictionPoint() const { return turnPredictionPoint_; }
    float CurrentHorizontalOffset = 0.0f;  ///< m from the line, positive to the right

    const curbside::RaceAIConfig& RaceAIConfig() const { return raceConfig_; }
    engine::Rigidbody* AheadRB() const { return aheadRB_.get(); }
    float DistanceToAheadCollider() const { return distanceToAheadCollider_; }
    const std::array<engine::Vector3, 3>& MainHitPoints() const { return mainHitPoints_; }
    const std::array<engine::Vector3, 2>& AdditionalHitPoints() const { return additionalHitPoints_; }

    void Start() override;
    void FixedUpdate() override;

private:
    // Algorithms, in the order a step walks them.
    void PlaceRayOrigins();
    void ForwardStep(float dt);
    void MainRays();
    void AdditionalRays();
    // Steering and pedals on a stretch driven backwards (level lines only).
    void BackwardStretchStep(float dt);
    // Where the current direction of travel ends along the path: the next change between forward and
    // backward stretches, or the path's length when there is none.
    float StretchEnd() const;
    // Signed angle in degrees from `axis` (car-local, horizontal) to a world point, + to the right.
    float LocalAngleTo(engine::Vector3 worldPoint, bool fromTail) const;

    curbside::RaceAIConfig raceConfig_;
    RoutePoint targetPoint_;
    RoutePoint turnPredictionPoint_;
    engine::Vector3 horizontalOffset_;
    engine::Ref<engine::Rigidbody> aheadRB_;
    float distanceToAheadCollider_ = 0.0f;
    std::array<engine::RaycastHit, 3> mainHits_{};
    std::array<engine::RaycastHit, 2> additionalHits_{};
    std::array<bool, 3> mainHit_{};
    std::array<bool, 2> additionalHit_{};
    std::array<engine::Vector3, 3> mainHitPoints_{};
    std::array<engine::Vector3, 2> additionalHitPoints_{};
    float lastMainHitsTime_ = 0.0f;
    float lastAdditionalHitsTime_ = 0.0f;
    float carLength_ = 0.0f;  ///< m, the size of the vehicle's Bounds along z
};

}  // namespace curbside
