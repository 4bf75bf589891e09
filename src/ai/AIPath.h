#pragma once
#include <memory>
#include <vector>

#include "engine/core/AssetField.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "src/ai/BaseAIConfigAsset.h"
#include "src/ai/RoutePoint.h"
#include "src/ai/WaypointData.h"

namespace curbside {

// A driving line for AI drivers: waypoints in driving order, each with a speed limit and the room
// either side of the line. At creation the waypoint positions and the running straight-line distances
// between them are cached; drivers then ask for a point at a distance along the line and get a
// position on a Catmull–Rom curve through the waypoints, the direction there, and the zones and limit
// interpolated between the neighbouring waypoints. A looped path is a circuit (the last waypoint
// leads back to the first); an open one is a sprint that ends at its last waypoint. Every path
// registers in a class-wide list, and the first one is the default for drivers without a path.
class AIPath : public engine::Behaviour {
public:
    // --- designer fields ---
    bool LoopedPath = true;
    float MaxSpeedLimit = 150.0f;  ///< m/s, upper bound of every waypoint's SpeedLimit
    std::shared_ptr<BaseAIConfigAsset> AIConfigAsset;  ///< for drivers on this path without their own
    std::vector<WaypointData> Waypoints;

    ENGINE_FIELDS(LoopedPath, MaxSpeedLimit, AIConfigAsset, Waypoints)

    // --- registry ---
    static std::vector<engine::Ref<AIPath>> AIPaths;
    // The path that registered while the registry was empty; null once destroyed.
    static AIPath* FirstPath() { return firstPath_.get(); }

    // --- properties ---
    float Length() const { return length_; }  ///< m, to the last waypoint or round the whole loop
    int PointCount() const { return pointCount_; }
    engine::Transform* GetLastPoint() const {
        return Waypoints.empty() ? nullptr : Waypoints.back().Point.get();
    }

    // --- lookups ---
    RoutePoint GetRoutePoint(float dist);
    engine::Vector3 GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight,
                                     float& speedLimit);

    void Awake() override;

    // The uniform Catmull–Rom curve through P1 (t = 0) and P2 (t = 1).
    static engine::Vector3 CatmullRom(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                      engine::Vector3 p3, float t);

private:
    void CacheGeometry();

    static engine::Ref<AIPath> firstPath_;

    int pointCount_ = 0;
    std::vector<engine::Vector3> points_;  ///< waypoint positions at creation (+ the first again when looped)
    std::vector<float> distances_;         ///< cumulative, m (+ the full loop when looped)
    float length_ = 0.0f;
    // The most recent lookup: segment indices, fraction and control points.
    int p0_ = 0, p1_ = 0, p2_ = 0, p3_ = 0;
    float t_ = 0.0f;
    engine::Vector3 P0_, P1_, P2_, P3_;
    bool reverse_ = false;  ///< the stretch of the most recent lookup is driven backwards
};

}  // namespace curbside
