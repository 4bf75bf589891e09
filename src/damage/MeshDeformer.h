#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "src/damage/DamageRules.h"

namespace curbside {

// What makes denting one body mesh cheap: the vertices split into runs of kBlock with a box around
// each, so a hit skips the runs it cannot reach; which triangles use each vertex, built once, so only
// the triangles next to moved vertices get their normals again; and every buffer sized at build, so a
// warm hit allocates nothing. The vertices themselves stay with the caller (one per mesh, the working
// copy); the deformer is told whenever they change by any other way than Deform.
//
// The results are the plain ones: Deform moves the same vertices by the same amounts as a pass over
// every vertex, normals() holds what a full smooth-normal recalculation of the mesh gives (the
// area-weighted mean of the faces at each vertex, summed in triangle order; to within rounding), and
// bounds() the exact box of the vertices.
class MeshDeformer {
public:
    static constexpr int kBlock = 64;

    // Reads the triangle list (index triples; triples naming a missing vertex are left out) and the
    // start shape. Allocates; done once at load.
    void Build(std::span<const engine::Vector3> verts, std::span<const int> triangles);
    // The vertices changed by other means (a restore): boxes and normals are brought up to date
    // lazily, in full, by the next Deform or Finish.
    void Invalidate() {
        boxesStale_ = true;
        normalsStale_ = true;
    }
    // Invalidate, then bring everything up to date now.
    void Refresh(std::span<const engine::Vector3> verts);

    // Dents the vertices around `point` (mesh-local): each vertex closer than `radius` moves by
    // `displacement` × curve(q / R²) × noise, q its squared distance. With `useNoise` the noise is 2D
    // Perlin noise at (noiseSize·x, noiseSize·y) of the vertex before it moves, plus 0.5, else 1.
    // Returns whether any vertex was inside the radius.
    bool Deform(std::span<engine::Vector3> verts, engine::Vector3 point, float radius, engine::Vector3 displacement,
                const DamageRules::CurveTable& curve, bool useNoise, int noiseSize);
    // Closes a batch of Deform calls: with `normals`, brings normals() up to date around the moved
    // vertices (everywhere after Invalidate); without, leaves them to be recomputed in full next time.
    void Finish(std::span<const engine::Vector3> verts, bool normals);

    const std::vector<engine::Vector3>& normals() const { return normals_; }
    // The exact box of the vertices as of the last Deform, Finish or Refresh.
    engine::Bounds bounds() const;
    int movedCount() const { return static_cast<int>(movedCount_); }

    // Four floats in one vector register (SSE on a PC, NEON on a phone): a padded vertex or face
    // normal (x, y, z, 0), or one axis of four vertices.
    using Lanes = float __attribute__((vector_size(16)));

private:
    struct Box {
        engine::Vector3 lo, hi;
    };
    void RefreshBoxes(std::span<const engine::Vector3> verts);
    void RefreshBox(std::span<const engine::Vector3> verts, std::size_t block);
    void AllNormals();
    void MovedNormals();
    void ClearMoved();

    std::vector<int> triangles_;         // valid triples, each corner as vertex × sizeof(Lanes)
    std::vector<int> vertexTriStart_;    // vertex v uses triangles vertexTris_[start[v] .. start[v + 1])
    std::vector<int> vertexTris_;        // ascending triangle numbers, one per corner
    std::vector<Lanes> faceNormals_;     // unnormalised (b − a) × (c − a) per triangle
    std::vector<Lanes> padded_;          // the vertices as of the last Deform or refresh, padded
    std::vector<Lanes> vertexSums_;      // per vertex, the sum of its faces; zero between passes
    std::vector<engine::Vector3> normals_;
    std::vector<Box> boxes_;
    // Vertices moved since the last Finish, by groups of four (vertices 4g .. 4g + 3): a bit per
    // vertex, and the groups with any bit set, each once.
    std::vector<std::uint8_t> groupMoved_;
    std::vector<int> movedGroups_;
    std::size_t movedCount_ = 0;
    std::vector<std::uint8_t> vertexMark_;
    std::vector<std::uint8_t> triangleMark_;
    std::vector<int> dirtyTris_;
    std::vector<int> dirtyVerts_;
    bool boxesStale_ = true;
    bool normalsStale_ = true;
};

}  // namespace curbside
