#pragma once
#include "engine/math/Vector3.h"

namespace curbside {

// A point of an AI path looked up by distance: where it is, which way the path runs there and what
// the neighbouring waypoints allow (interpolated).
struct RoutePoint {
    engine::Vector3 Position;   ///< world (m)
    engine::Vector3 Direction;  ///< unit, world; zero where the path ends
    float OvertakeZoneLeft = 0.0f;   ///< m
    float OvertakeZoneRight = 0.0f;  ///< m
    float SpeedLimit = 0.0f;         ///< m/s
    bool Reverse = false;            ///< on a stretch driven backwards

    RoutePoint() = default;
    RoutePoint(engine::Vector3 position, engine::Vector3 direction, float overtakeZoneLeft,
               float overtakeZoneRight, float speedLimit)
        : Position(position),
          Direction(direction),
          OvertakeZoneLeft(overtakeZoneLeft),
          OvertakeZoneRight(overtakeZoneRight),
          SpeedLimit(speedLimit) {}
};

}  // namespace curbside
