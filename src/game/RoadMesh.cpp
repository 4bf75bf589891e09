/*
 * Builds road meshes by sweeping pairs of profile points along stretches of the driving line.
 * Section and Distances supply matching lists of poses and distances, AddStrip turns each pair of
 * profiles into a ribbon of triangles, and ToMesh hands the gathered arrays to a mesh. The order
 * of the two profiles decides which way a ribbon faces, so the left and right sides swap them.
 */
#include "src/game/RoadMesh.h"

#include <algorithm>
#include <cmath>

namespace curbside {

using engine::MeshPtr;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kPaintLift = 0.012f;  // markings sit just above the asphalt (m)
constexpr float kDash = 3.0f, kDashGap = 4.0f;
constexpr float kKerbBlock = 2.0f, kKerbWidth = 0.6f, kKerbHeight = 0.04f;

// Samples within a millimetre of either end are dropped to avoid sliver quads. With samples every
// 5 m, the stretch from 3 to 12 gives 3, 5, 10, 12.
std::vector<float> Distances(const LevelLine& line, float from, float to) {
    std::vector<float> d{from};
    for (const LevelLine::Sample& s : line.samples())
        if (s.distance > from + 1e-3f && s.distance < to - 1e-3f)
            d.push_back(s.distance);
    d.push_back(to);
    return d;
}

}  // namespace

std::vector<LevelLine::Pose> RoadMesh::Section(const LevelLine& line, float from, float to) {
    std::vector<LevelLine::Pose> poses;
    // Uses the same list as Distances, so pose i belongs to distance i; callers must pass both the
    // same range.
    for (float d : Distances(line, from, to)) poses.push_back(line.PoseAt(d));
    return poses;
}

void RoadMesh::Builder::AddStrip(int subMesh, const std::vector<LevelLine::Pose>& poses,
                                 const std::vector<float>& distances, const Profile& p, const Profile& q,
                                 float uvLength) {
    if (poses.size() < 2)
        return;
    // Grows only, so triangles already gathered in other sub-meshes stay.
    if (static_cast<int>(triangles.size()) <= subMesh)
        triangles.resize(static_cast<std::size_t>(subMesh) + 1);
    // Every strip gets its own vertices, even along an edge it shares with another, so its indices
    // start after those already stored.
    const int base = static_cast<int>(vertices.size());
    for (std::size_t i = 0; i < poses.size(); ++i) {
        const LevelLine::Pose& pose = poses[i];
        // Measured along the line and not from the strip's start, so the texture runs on across
        // separate strips: at 10 m with a length of 4, v is 2.5.
        const float v = distances[i] / uvLength;
        const Vector2 a = p(pose), b = q(pose);
        // Height is added along world up, so profiles stay upright on slopes.
        vertices.push_back(pose.position + pose.right * a.x + Vector3::up() * a.y);
        uv.push_back({0.0f, v});
        vertices.push_back(pose.position + pose.right * b.x + Vector3::up() * b.y);
        uv.push_back({1.0f, v});
    }
    std::vector<int>& list = triangles[static_cast<std::size_t>(subMesh)];
    for (int i = 0; i + 1 < static_cast<int>(poses.size()); ++i) {
        // p0, p1 along the line; q0, q1 beside them: (p0, p1, q1), (p0, q1, q0) faces the front.
        const int p0 = base + 2 * i, q0 = p0 + 1, p1 = p0 + 2, q1 = p0 + 3;
        list.insert(list.end(), {p0, p1, q1, p0, q1, q0});
    }
}

MeshPtr RoadMesh::Builder::ToMesh(const char* name) const {
    auto mesh = std::make_shared<engine::Mesh>(name);
    mesh->SetVertices(vertices);
    mesh->SetUVs(uv);
    mesh->SetSubMeshCount(static_cast<int>(triangles.size()));
    for (std::size_t i = 0; i < triangles.size(); ++i) mesh->SetTriangles(triangles[i], static_cast<int>(i));
    // Normals come from the triangles, so these have to be set first.
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

MeshPtr RoadMesh::Surface(const LevelLine& line, float from, float to, float depth) {
    Builder b;
    const auto poses = Section(line, from, to);
    const auto d = Distances(line, from, to);
    auto left = [](const LevelLine::Pose& p) { return Vector2{-p.width * 0.5f, 0.0f}; };
    auto right = [](const LevelLine::Pose& p) { return Vector2{p.width * 0.5f, 0.0f}; };
    // Skirts reach below the lowest ground around, so a raised stretch reads as a solid embankment.
    auto leftLow = [depth](const LevelLine::Pose& p) { return Vector2{-p.width * 0.5f, -depth - std::max(p.position.y, 0.0f)}; };
    // On a road 3 m up with depth 0.4, the skirt drops 3.4 m to a height of -0.4. At or below zero
    // height it drops just the depth.
    auto rightLow = [depth](const LevelLine::Pose& p) { return Vector2{p.width * 0.5f, -depth - std::max(p.position.y, 0.0f)}; };
    b.AddStrip(0, poses, d, left, right, 4.0f);
    // Running downwards on the right and upwards on the left turns both skirts outward.
    b.AddStrip(0, poses, d, right, rightLow, 4.0f);
    b.AddStrip(0, poses, d, leftLow, left, 4.0f);
    return b.ToMesh("Road");
}

MeshPtr RoadMesh::Markings(const LevelLine& line, float from, float to, bool edgeLines, bool centreLine) {
    Builder b;
    if (edgeLines) {
        const auto poses = Section(line, from, to);
        const auto d = Distances(line, from, to);
        auto edge = [](float inset, float sign) {
            return [inset, sign](const LevelLine::Pose& p) { return Vector2{sign * (p.width * 0.5f - inset), kPaintLift}; };
        };
        // Each line is 0.18 m wide: on a 7 m road the left one spans -3.29 to -3.11 m.
        b.AddStrip(0, poses, d, edge(0.21f, -1), edge(0.39f, -1));
        b.AddStrip(0, poses, d, edge(0.39f, 1), edge(0.21f, 1));
    }
    if (centreLine) {
        auto dash = [](float x) { return [x](const LevelLine::Pose&) { return Vector2{x, kPaintLift}; }; };
        // Only whole dashes are painted: from 0 to 17 they start at 1 and 8, and one at 15 would
        // end at 18, past the stretch.
        for (float s = from + 1.0f; s + kDash <= to; s += kDash + kDashGap) {
            b.AddStrip(0, Section(line, s, s + kDash), Distances(line, s, s + kDash), dash(-0.08f), dash(0.08f));
        }
    }
    return b.ToMesh("RoadMarkings");
}

MeshPtr RoadMesh::Kerbs(const LevelLine& line, float from, float to) {
    Builder b;
    // Keeps both colours' sub-meshes present even when a short stretch has a single block.
    b.triangles.resize(2);
    int block = 0;
    // A remainder of 0.1 m or less gets no block of its own; a longer one gets a shortened block.
    for (float s = from; s < to - 0.1f; s += kKerbBlock, ++block) {
        const float e = std::min(s + kKerbBlock, to);
        const auto poses = Section(line, s, e);
        const auto d = Distances(line, s, e);
        for (float sign : {-1.0f, 1.0f}) {
            auto inner = [sign](const LevelLine::Pose& p) { return Vector2{sign * p.width * 0.5f, kKerbHeight}; };
            auto outer = [sign](const LevelLine::Pose& p) {
                return Vector2{sign * (p.width * 0.5f + kKerbWidth), kKerbHeight};
            };
            if (sign < 0)
                b.AddStrip(block % 2, poses, d, outer, inner);
            else
                b.AddStrip(block % 2, poses, d, inner, outer);
        }
    }
    return b.ToMesh("Kerbs");
}

MeshPtr RoadMesh::Barrier(const LevelLine& line, float from, float to, int side, float height, float clearance,
                          float thickness) {
    Builder b;
    const auto poses = Section(line, from, to);
    const auto d = Distances(line, from, to);
    // Any negative side means left; zero counts as right.
    const float s = side < 0 ? -1.0f : 1.0f;
    // Inner and outer faces, measured from the road edge outward.
    auto at = [s, clearance](float out, float up) {
        return [s, clearance, out, up](const LevelLine::Pose& p) {
            return Vector2{s * (p.width * 0.5f + clearance + out), up};
        };
    };
    const float t = thickness;
    // Thickness grows away from the road, so the clearance holds up to the inner face. Both
    // upright faces reach 0.1 m below the road's level, and the underside and ends stay open.
    if (s > 0) {
        b.AddStrip(0, poses, d, at(0, height), at(t, height));  // top
        b.AddStrip(0, poses, d, at(t, height), at(t, -0.1f));   // outer face
        b.AddStrip(0, poses, d, at(0, -0.1f), at(0, height));   // face toward the road
    } else {
        // Mirrored side: the same three faces with their profiles swapped, or they would face
        // inward.
        b.AddStrip(0, poses, d, at(t, height), at(0, height));
        b.AddStrip(0, poses, d, at(t, -0.1f), at(t, height));
        b.AddStrip(0, poses, d, at(0, height), at(0, -0.1f));
    }
    return b.ToMesh("Barrier");
}

}  // namespace curbside
