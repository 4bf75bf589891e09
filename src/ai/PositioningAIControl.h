#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "src/ai/AIPath.h"
#include "src/ai/BaseAIControl.h"
#include "src/ai/RoutePoint.h"

namespace curbside {

// An AI driver that keeps track of how far along its AIPath the car has come: at start it finds the
// nearest point of the path, and every physics step it moves its progress point forward past the
// car. Progress never moves backwards. Race and drift drivers derive from it.
class PositioningAIControl : public BaseAIControl {
public:
    // --- designer fields ---
    engine::Ref<curbside::AIPath> AIPath;  ///< the path to follow; empty: AIPath::FirstPath()

    ENGINE_FIELDS_WITH_BASE(BaseAIControl, AIPath)

    float ProgressDistance = 0.0f;  ///< m along the path the car has passed
    const RoutePoint& ProgressPoint() const { return progressPoint_; }
    // An open path whose end the car has reached.
    bool Finished() const;
    // Whether the start step found a path and settings (false: the driver switched itself off).
    bool Started() const { return started_; }

    bool IsPositioning() const override { return true; }

    void Start() override;
    void FixedUpdate() override;

    // The sample step used to find where on the path a car starts.
    static constexpr float kStartSearchStep = 0.5f;  ///< m
    // The least the progress point moves per try while it lies behind the car.
    static constexpr float kMinProgressStep = 0.5f;  ///< m

protected:
    float SpeedLimit = 0.0f;  ///< m/s at the progress point
    RoutePoint progressPoint_;

private:
    void FindStartProgress();

    bool started_ = false;
};

}  // namespace curbside
