/*
 * Caches waypoint positions and running distances in Awake, then answers lookups by distance along
 * the path. GetRoutePosition finds the segment holding the distance, blends the two waypoints'
 * data and evaluates the curve; GetRoutePoint calls it twice to add a direction. Distances follow
 * the straight lines between waypoints, not the curve's own length. Each lookup on two or more
 * waypoints overwrites the segment members, so they describe the latest call only.
 */
#include "src/ai/AIPath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(AIPath)

std::vector<engine::Ref<AIPath>> AIPath::AIPaths;
engine::Ref<AIPath> AIPath::firstPath_;

namespace {
constexpr float kDirectionProbe = 0.1f;   // m ahead used to find the direction of travel
constexpr float kMinDirectionGap = 1e-5f;  // m; closer than this the direction is unknown
}  // namespace

void AIPath::Awake() {
    // 1. Registry. A path without waypoints cannot be followed, so it never becomes anyone's default.
    std::erase_if(AIPaths, [](const engine::Ref<AIPath>& p) { return !p; });
    if (Waypoints.empty()) {
        engine::Log::Error("[{0}] AIPath has no waypoints: no driver can follow it", gameObject()->name());
    } else {
        // Tested after dead entries are erased, so a path can become the default once all earlier
        // ones are gone.
        if (AIPaths.empty())
            firstPath_ = this;
        AIPaths.emplace_back(this);
    }
    // 2-3.
    CacheGeometry();
    pointCount_ = static_cast<int>(Waypoints.size());
    // 4.
    for (WaypointData& w : Waypoints) w.SpeedLimit = std::clamp(w.SpeedLimit, 0.0f, MaxSpeedLimit);
}

void AIPath::CacheGeometry() {
    points_.clear();
    distances_.clear();
    length_ = 0.0f;
    const std::size_t n = Waypoints.size();
    if (n < 2) {
        // One waypoint: lookups answer that waypoint, standing still.
        if (n == 1) {
            points_.push_back(Waypoints[0].position());
            distances_.push_back(0.0f);
        }
        return;
    }
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const engine::Vector3 p = Waypoints[i].position();
        points_.push_back(p);
        distances_.push_back(sum);
        // The sum is stored before each edge is added, so an open path never stores its closing
        // edge. Four corners of a 10 m square give 0, 10, 20, 30 and length 30; looped, the final
        // 40 is appended below.
        sum += (Waypoints[(i + 1) % n].position() - p).magnitude();
    }
    if (LoopedPath) {
        distances_.push_back(sum);
        points_.push_back(Waypoints[0].position());
    }
    length_ = distances_.back();
}

engine::Vector3 AIPath::CatmullRom(engine::Vector3 P0, engine::Vector3 P1, engine::Vector3 P2,
                                   engine::Vector3 P3, float t) {
    // The slope at P1 is half of P2 - P0 and at P2 half of P3 - P1, so neighbouring segments join
    // without a kink.
    const float t2 = t * t, t3 = t2 * t;
    return (P1 * 2.0f + (P2 - P0) * t + (P0 * 2.0f - P1 * 5.0f + P2 * 4.0f - P3) * t2 +
            (P1 * 3.0f - P0 - P2 * 3.0f + P3) * t3) *
           0.5f;
}

engine::Vector3 AIPath::GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight,
                                         float& speedLimit) {
    const int n = pointCount_;
    if (n == 0 || points_.empty()) {
        overtakeZoneLeft = overtakeZoneRight = speedLimit = 0.0f;
        reverse_ = false;
        return transform()->position();
    }
    if (n == 1 || points_.size() < 2) {
        const WaypointData& w = Waypoints[0];
        overtakeZoneLeft = w.OvertakeZoneLeft;
        overtakeZoneRight = w.OvertakeZoneRight;
        speedLimit = w.SpeedLimit;
        reverse_ = false;
        return points_[0];
    }
    const int m = static_cast<int>(distances_.size());
    // 1.
    float d;
    // On a 40 m loop, 45 wraps to 5 and -5 to 35; the clamp absorbs rounding at the ends. An open
    // path limits only the upper end here.
    if (LoopedPath)
        d = std::clamp(dist - length_ * std::floor(dist / length_), 0.0f, length_);
    else
        d = std::min(dist, length_);
    // 2.
    const int i = static_cast<int>(std::upper_bound(distances_.begin(), distances_.end(), d) - distances_.begin());
    // 3.
    p1_ = (i + n - 1) % n;
    p2_ = i % n;
    // 4.
    const float a = distances_[static_cast<std::size_t>(p1_)];
    const float b = distances_[static_cast<std::size_t>(i % m)];
    // The clamp also settles distances off an open path. With stops at 0, 10, 20, 30 and d = -5, i
    // is 0, a is 30 and b is 0, so t is 35/30, cut to 1: the first waypoint. At d = 30, t is 0 and
    // the last waypoint is returned.
    t_ = a == b ? 0.0f : engine::Mathf::Clamp01((d - a) / (b - a));
    // 5.
    const WaypointData& w1 = Waypoints[static_cast<std::size_t>(p1_)];
    const WaypointData& w2 = Waypoints[static_cast<std::size_t>(p2_)];
    overtakeZoneLeft = engine::Mathf::Lerp(w1.OvertakeZoneLeft, w2.OvertakeZoneLeft, t_);
    overtakeZoneRight = engine::Mathf::Lerp(w1.OvertakeZoneRight, w2.OvertakeZoneRight, t_);
    speedLimit = engine::Mathf::Lerp(w1.SpeedLimit, w2.SpeedLimit, t_);
    // A flag cannot be blended, so the waypoint ending the segment decides.
    reverse_ = w2.Reverse;
    // 6.
    if (LoopedPath) {
        p0_ = (i + n - 2) % n;
        p3_ = (i + 1) % n;
    } else {
        // An open path has no neighbour beyond its ends, so the end waypoint is doubled: on the
        // first segment (i = 1) p0_ equals p1_, and on the last p3_ equals p2_.
        p0_ = (n + std::max(i, 2) - 2) % n;
        p3_ = std::min(i + 1, static_cast<int>(points_.size()) - 1);
    }
    // 7.
    P0_ = points_[static_cast<std::size_t>(p0_)];
    P1_ = points_[static_cast<std::size_t>(p1_)];
    P2_ = points_[static_cast<std::size_t>(p2_)];
    P3_ = points_[static_cast<std::size_t>(p3_)];
    return CatmullRom(P0_, P1_, P2_, P3_, t_);
}

RoutePoint AIPath::GetRoutePoint(float dist) {
    float left = 0.0f, right = 0.0f, limit = 0.0f, l2 = 0.0f, r2 = 0.0f, s2 = 0.0f;
    // The probe ahead must come first: the second call leaves reverse_ set for dist itself, which
    // is read below. At the end of an open path both calls return the same point, so the direction
    // is zero.
    const engine::Vector3 ahead = GetRoutePosition(dist + kDirectionProbe, l2, r2, s2);
    const engine::Vector3 position = GetRoutePosition(dist, left, right, limit);
    const engine::Vector3 delta = ahead - position;
    const float gap = delta.magnitude();
    RoutePoint point(position, gap > kMinDirectionGap ? delta / gap : engine::Vector3::zero(), left, right, limit);
    point.Reverse = reverse_;
    return point;
}

}  // namespace curbside
