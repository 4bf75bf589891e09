#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace curbside {

// One waypoint of a level's route, as an AI path reads it.
struct LevelWaypoint {
    engine::Ref<engine::Transform> Point;  ///< the waypoint's scene object
    float OvertakeZoneLeft = 0.0f;         ///< room left of the line a car may use (m)
    float OvertakeZoneRight = 0.0f;        ///< room right of the line (m)
    float SpeedLimit = 0.0f;               ///< (m/s)
    bool Reverse = false;                  ///< the stretch toward this point is driven backwards

    ENGINE_FIELDS(Point, OvertakeZoneLeft, OvertakeZoneRight, SpeedLimit, Reverse)
};

// The driving line of a level as waypoints (the level file's line points, in driving order), built
// with the level so drivers can follow the same line the road was swept along. A level route is
// open: it runs from the spawn to the finish.
class LevelRoute : public engine::Component {
public:
    bool LoopedPath = false;
    std::vector<LevelWaypoint> Waypoints;

    ENGINE_FIELDS(LoopedPath, Waypoints)
};

}  // namespace curbside
