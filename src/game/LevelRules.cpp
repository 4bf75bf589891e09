/*
 * Works out where flat rectangles lie on the ground and whether they meet. Collect walks a
 * template's node tree, carrying the accumulated pose down and widening one shared set of bounds;
 * Footprint turns those bounds into a rectangle, and Place moves it to its spot in the level.
 * Overlap and Contains then compare placed rectangles through the axes that Axes derives from a
 * yaw. In every Vector2 here, y holds world z.
 */
#include "src/game/LevelRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/math/Mathf.h"

namespace curbside {

using engine::Vector2;
using engine::Vector3;

namespace {

// The right axis comes first and the forward axis second, matching half.x and half.y. At yaw 90
// they are (0, -1) and (1, 0), so forward points along +x.
std::array<Vector2, 2> Axes(float yawDeg) {
    const float a = yawDeg * engine::Mathf::Deg2Rad;
    // +z turned right by yaw is (sin, cos); its right hand is (cos, -sin).
    return {Vector2{std::cos(a), -std::sin(a)}, Vector2{std::sin(a), std::cos(a)}};
}

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

// Half the extent of a rectangle projected on a unit axis.
float Radius(const GroundRect& r, Vector2 axis) {
    const auto ax = Axes(r.yaw);
    return r.half.x * std::fabs(Dot(ax[0], axis)) + r.half.y * std::fabs(Dot(ax[1], axis));
}

// Falls back to the given default unless the key holds exactly three numbers, so a missing or
// malformed entry never throws here.
Vector3 ReadVec(const nlohmann::json& j, const char* key, Vector3 otherwise) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_array() || j[key].size() != 3)
        return otherwise;
    const auto& a = j[key];
    if (!a[0].is_number() || !a[1].is_number() || !a[2].is_number())
        return otherwise;
    return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}

void Collect(const nlohmann::json& node, Vector3 position, engine::Quaternion rotation, Vector3 scale,
             bool isRoot, float& minX, float& maxX, float& minZ, float& maxZ, bool& any) {
    if (!node.is_object())
        return;
    // The root's own pose is replaced by where the level puts it.
    if (!isRoot && node.contains("transform")) {
        const auto& t = node["transform"];
        const Vector3 p = ReadVec(t, "position", {});
        const Vector3 r = ReadVec(t, "rotation", {});
        const Vector3 s = ReadVec(t, "scale", Vector3::one());
        // Position must be updated before rotation and scale, because the child's offset is
        // expressed in the parent's frame. With a parent scale of 2, a child at x = 3 ends up 6
        // from the parent, along the parent's turned x axis.
        position = position + rotation * Vector3::Scale(scale, p);
        rotation = rotation * engine::Quaternion::Euler(r);
        scale = Vector3::Scale(scale, s);
    }
    if (node.contains("components") && node["components"].is_array()) {
        for (const auto& c : node["components"]) {
            if (!c.is_object() || c.value("type", "") != "BoxCollider" || c.value("isTrigger", false))
                continue;
            const Vector3 size = Vector3::Scale(scale, ReadVec(c, "size", Vector3::one()));
            const Vector3 center = position + rotation * Vector3::Scale(scale, ReadVec(c, "center", {}));
            // The three low bits of i pick the sign on each axis, so the loop visits all eight
            // corners: i = 5 gives +x, -y, +z. Turned boxes need every corner, since any of them
            // may be the outermost.
            for (int i = 0; i < 8; ++i) {
                const Vector3 corner{(i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                                     (i & 4 ? 0.5f : -0.5f) * size.z};
                const Vector3 w = center + rotation * corner;
                minX = std::min(minX, w.x), maxX = std::max(maxX, w.x);
                minZ = std::min(minZ, w.z), maxZ = std::max(maxZ, w.z);
            }
            any = true;
        }
    }
    if (node.contains("children") && node["children"].is_array())
        for (const auto& child : node["children"])
            Collect(child, position, rotation, scale, false, minX, maxX, minZ, maxZ, any);
}

}  // namespace

// One axis on which the projections stay apart proves the rectangles are separate, so the first
// such axis ends the test. Only the two directions of each rectangle need checking.
bool LevelRules::Overlap(const GroundRect& a, const GroundRect& b, float slack) {
    const Vector2 d{b.center.x - a.center.x, b.center.y - a.center.y};
    for (const GroundRect* r : {&a, &b}) {
        for (Vector2 axis : Axes(r->yaw)) {
            // Slack shortens the combined reach. Two unturned rectangles with half width 1 and
            // centres 1.97 apart reach 2 - 0.05 = 1.95, so they count as separate.
            if (std::fabs(Dot(d, axis)) >= Radius(a, axis) + Radius(b, axis) - slack)
                return false;
        }
    }
    return true;
}

// Measures the point's offset along the rectangle's own axes; a point exactly on the edge counts
// as inside.
bool LevelRules::Contains(const GroundRect& r, Vector2 p) {
    const auto ax = Axes(r.yaw);
    const Vector2 d{p.x - r.center.x, p.y - r.center.y};
    return std::fabs(Dot(d, ax[0])) <= r.half.x && std::fabs(Dot(d, ax[1])) <= r.half.y;
}

std::optional<GroundRect> LevelRules::Footprint(const nlohmann::json& templateRoot) {
    // The bounds start inverted so that the first corner replaces both ends of each range.
    float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    bool any = false;
    Collect(templateRoot, {}, engine::Quaternion::identity(), Vector3::one(), true, minX, maxX, minZ, maxZ, any);
    if (!any)
        return std::nullopt;
    // Bounds from x = -1 to x = 3 give centre 1 and half width 2. The yaw is 0 because the bounds
    // are aligned with the root's axes.
    return GroundRect{{(minX + maxX) * 0.5f, (minZ + maxZ) * 0.5f}, {(maxX - minX) * 0.5f, (maxZ - minZ) * 0.5f}, 0};
}

GroundRect LevelRules::Place(const GroundRect& local, Vector3 position, float yawDeg) {
    const auto ax = Axes(yawDeg);
    // The local centre is turned before it is added: a centre of (0, 2) at yaw 90 moves the result
    // 2 along x and not along z.
    const Vector2 c{position.x + ax[0].x * local.center.x + ax[1].x * local.center.y,
                    position.z + ax[0].y * local.center.x + ax[1].y * local.center.y};
    return {c, local.half, local.yaw + yawDeg};
}

GroundRect LevelRules::SpawnFootprint(Vector3 position, float yawDeg) {
    // A family car is about 1.8 m by 4.3 m; the spawn wants a little room around it.
    return {{position.x, position.z}, {1.1f, 2.4f}, yawDeg};
}

float LevelRules::Yaw(engine::Quaternion rotation) {
    // Taking x before z measures the angle from +z towards +x, the same convention as Axes, with
    // results from -180 to 180.
    const Vector3 f = rotation * Vector3::forward();
    return std::atan2(f.x, f.z) * engine::Mathf::Rad2Deg;
}

}  // namespace curbside
