#pragma once
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace curbside {

// A rectangle on the ground: centre, half extents along its own axes, yaw (degrees, 0 = +z forward).
struct GroundRect {
    engine::Vector2 center;  ///< world x, z (m)
    engine::Vector2 half;    ///< half width (x) and half length (z) (m)
    float yaw = 0.0f;        ///< (degrees)
};

// The geometric checks of a level, as small pure functions.
class LevelRules {
public:
    LevelRules() = delete;

    // Whether two rectangles overlap by more than `slack` metres (separating-axis test); shared edges
    // and touching lines do not count.
    static bool Overlap(const GroundRect& a, const GroundRect& b, float slack = 0.05f);
    // Whether a ground point lies inside the rectangle.
    static bool Contains(const GroundRect& r, engine::Vector2 p);
    // The rectangle covering every solid box collider of a template (scene-file format), in the
    // template root's frame; none when it has no solid box (a trigger-only or purely visual object).
    static std::optional<GroundRect> Footprint(const nlohmann::json& templateRoot);
    // `local` placed at a world position and yaw.
    static GroundRect Place(const GroundRect& local, engine::Vector3 position, float yawDeg);
    // A car standing on a spawn point, with a little room around it.
    static GroundRect SpawnFootprint(engine::Vector3 position, float yawDeg);
    // The yaw (degrees) a rotation turns +z to, in the ground plane.
    static float Yaw(engine::Quaternion rotation);
};

}  // namespace curbside
