#pragma once
#include <functional>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/render/Mesh.h"
#include "src/game/LevelLine.h"

namespace curbside {

// The meshes a road is made of, swept along a level's driving line: the surface with its side
// skirts, the painted markings, kerbs and barriers. Each is built in world space for an object at
// the origin, so the same vertices serve the renderer and a static mesh collider.
class RoadMesh {
public:
    RoadMesh() = delete;

    // A point of a cross-section: sideways from the centre line (m, + right) and up from it (m).
    using Profile = std::function<engine::Vector2(const LevelLine::Pose&)>;

    // The driving surface from `from` to `to` along the line, with skirts down to `depth` below it.
    static engine::MeshPtr Surface(const LevelLine& line, float from, float to, float depth = 0.4f);
    // Edge lines (and, with `centreLine`, a dashed centre line) painted just above the surface.
    static engine::MeshPtr Markings(const LevelLine& line, float from, float to, bool edgeLines, bool centreLine);
    // Red and white kerb blocks along both edges: sub-mesh 0 red, sub-mesh 1 white.
    static engine::MeshPtr Kerbs(const LevelLine& line, float from, float to);
    // A solid barrier `clearance` outside the road edge: side is -1 left, +1 right.
    static engine::MeshPtr Barrier(const LevelLine& line, float from, float to, int side, float height,
                                   float clearance, float thickness = 0.4f);

    // The poses from `from` to `to`: both ends exactly, every sample between.
    static std::vector<LevelLine::Pose> Section(const LevelLine& line, float from, float to);
    // Vertex and index arrays gathered strip by strip, handed to a mesh once.
    struct Builder {
        std::vector<engine::Vector3> vertices;
        std::vector<engine::Vector2> uv;
        std::vector<std::vector<int>> triangles;
        // Appends the strip swept from profile point p to q over the poses to `subMesh`; seen with p
        // on the left and q on the right the strip faces up (its front side).
        void AddStrip(int subMesh, const std::vector<LevelLine::Pose>& poses, const std::vector<float>& distances,
                      const Profile& p, const Profile& q, float uvLength = 4.0f);
        engine::MeshPtr ToMesh(const char* name) const;
    };
};

}  // namespace curbside
