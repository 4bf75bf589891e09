#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace curbside {

// One waypoint of an AI path: a scene object on the track with the room a driver may use either side
// of the line there and the speed it should not exceed.
struct WaypointData {
    engine::Ref<engine::Transform> Point;  ///< the waypoint's scene object
    float OvertakeZoneLeft = 0.0f;         ///< m a driver may shift left of the line here
    float OvertakeZoneRight = 0.0f;        ///< m a driver may shift right of the line here
    float SpeedLimit = 0.0f;               ///< m/s, compared with the vehicle's CurrentSpeed
    // The stretch toward this waypoint is driven backwards (reverse parking on a level's line).
    bool Reverse = false;

    ENGINE_FIELDS(Point, OvertakeZoneLeft, OvertakeZoneRight, SpeedLimit, Reverse)

    // World / parent-relative position of the waypoint object; zero when it is missing.
    engine::Vector3 position() const { return Point ? Point->position() : engine::Vector3::zero(); }
    engine::Vector3 localPosition() const { return Point ? Point->localPosition() : engine::Vector3::zero(); }
};

}  // namespace curbside
