/*
 * Tracks how far along its path a car has come, for the drivers built on top of it. Start settles
 * the path first and the settings second, since the path can supply the settings, and then samples
 * the path for the point nearest the car. Each physics step pushes that point forward until it no
 * longer lies behind the car, and takes the speed limit from it.
 */
#include "src/ai/PositioningAIControl.h"

#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "src/vehicles/CarController.h"

namespace curbside {

void PositioningAIControl::Start() {
    // Cleared first, so each early return below leaves the driver marked as not started.
    started_ = false;
    // 1.
    if (!AIPath)
        AIPath = curbside::AIPath::FirstPath();
    if (!AIPath) {
        engine::Log::Error("AIPath not found");
        SetEnabled(false);
        return;
    }
    if (AIPath->PointCount() == 0) {
        engine::Log::Error("[{0}] AIPath \"{1}\" has no waypoints", gameObject()->name(), AIPath->gameObject()->name());
        SetEnabled(false);
        return;
    }
    // 2.
    if (!AIConfigAsset) {
        // The driver's own settings win; the path's are only a fallback.
        if (AIPath->AIConfigAsset) {
            AIConfigAsset = AIPath->AIConfigAsset;
        } else {
            engine::Log::Error("AIConfig not found");
            SetEnabled(false);
            return;
        }
    }
    // 3.
    BaseAIControl::Start();
    // 4.
    FindStartProgress();
    started_ = true;
}

void PositioningAIControl::FindStartProgress() {
    curbside::AIPath& path = *AIPath;
    const engine::Vector3 car = transform()->position();
    const float length = path.Length();
    float best = std::numeric_limits<float>::max();
    float bestDistance = 0.0f;
    // The length is tested after sampling, so the end of the path is covered too: a 1.2 m path is
    // sampled at 0, 0.5, 1.0 and 1.5.
    for (int k = 0;; ++k) {
        const float d = static_cast<float>(k) * kStartSearchStep;
        float left, right, limit;
        const float sqr = (path.GetRoutePosition(d, left, right, limit) - car).sqrMagnitude();
        if (sqr < best) {  // strictly nearer: the earlier sample wins a tie
            best = sqr;
            bestDistance = d;
        }
        if (d >= length)
            break;
    }
    ProgressDistance = bestDistance;
    progressPoint_ = path.GetRoutePoint(ProgressDistance);
}

// A looped path has no end, so its progress may pass the length without finishing.
bool PositioningAIControl::Finished() const {
    const curbside::AIPath* path = AIPath.get();
    return path && !path->LoopedPath && ProgressDistance >= path->Length();
}

void PositioningAIControl::FixedUpdate() {
    BaseAIControl::FixedUpdate();
    curbside::AIPath* path = AIPath.get();
    CarController* car = Car();
    if (!path || !car)
        return;
    // 1. Move the progress point on while it lies behind the car.
    const engine::Vector3 position = transform()->position();
    // At 30 m/s and a 0.02 s step this is 0.6 m; at 10 m/s the 0.2 m travelled is raised to 0.5,
    // so even a standing car's point can advance.
    const float step = std::max(car->CurrentSpeed * engine::Time::fixedDeltaTime(), kMinProgressStep);
    // A car far off the path could chase the point for long; one lap's worth of tries is the most.
    const int maxTries = static_cast<int>(path->Length() / kMinProgressStep) + 2;
    // A negative dot product means the point lies behind the car as measured along the path's
    // direction there.
    for (int tries = 0;
         tries < maxTries && engine::Vector3::Dot(progressPoint_.Direction, progressPoint_.Position - position) < 0.0f;
         ++tries) {
        ProgressDistance += step;
        progressPoint_ = path->GetRoutePoint(ProgressDistance);
    }
    // 2.
    SpeedLimit = progressPoint_.SpeedLimit;
}

}  // namespace curbside
