/*
 * Keeps per-vertex arrays and triangle indices consistent with the vertex count. Positions have to
 * go in first, because the setters for normals, uvs, colours and triangles check against the
 * vertices already stored and return false on a mismatch. Edits to that data raise version_, while
 * recomputing the bounds leaves it alone. Since indices are checked when they are set and again
 * when the vertex count changes, RecalculateNormals can use them unchecked.
 */
#include "engine/render/Mesh.h"

#include <cmath>

#include <atomic>

namespace engine {

namespace {
// Atomic, so meshes created on several threads still get different ids. Counting starts at 1, so 0
// is not handed out first.
std::uint64_t NextId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
// GetTriangles returns a reference, so it needs a lasting empty list to refer to when the sub-mesh
// does not exist.
const std::vector<int> kNoTriangles;
}  // namespace

Mesh::Mesh() : id_(NextId()) {}
Mesh::Mesh(std::string name) : name_(std::move(name)), id_(NextId()) {}

// version_ and uploads_ are left out on purpose of being a new mesh: they start at 1 and 0 again
// beside the fresh id.
Mesh::Mesh(const Mesh& other)
    : name_(other.name_),
      vertices_(other.vertices_),
      normals_(other.normals_),
      uv_(other.uv_),
      colors_(other.colors_),
      subMeshes_(other.subMeshes_),
      bounds_(other.bounds_),
      readable_(other.readable_),
      id_(NextId()) {}

// Unlike the copy constructor this keeps id_, so the raised version is what tells a cache keyed on
// the id that the contents changed.
Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other)
        return *this;
    name_ = other.name_;
    vertices_ = other.vertices_;
    normals_ = other.normals_;
    uv_ = other.uv_;
    colors_ = other.colors_;
    subMeshes_ = other.subMeshes_;
    bounds_ = other.bounds_;
    readable_ = other.readable_;
    ++version_;
    return *this;
}

Mesh::~Mesh() = default;

void Mesh::SetVertices(const std::vector<Vector3>& vertices) {
    // Taken before the assignment below, which overwrites the old count.
    const bool sameCount = vertices.size() == vertices_.size();
    vertices_ = vertices;
    if (!sameCount) {
        if (normals_.size() != vertices_.size())
            normals_.clear();
        if (uv_.size() != vertices_.size())
            uv_.clear();
        if (colors_.size() != vertices_.size())
            colors_.clear();
        const int n = vertexCount();
        for (auto& tris : subMeshes_)
            for (int i : tris)
                if (i >= n) {
                    // One bad index drops the whole list: going from 4 vertices to 3 empties
                    // {0,1,2, 0,2,3}. The slot itself stays, so later sub-meshes keep their
                    // numbers. The break is required, because clear() invalidates the iterators of
                    // the inner loop.
                    tris.clear();
                    break;
                }
    }
    ++version_;
}

bool Mesh::SetNormals(const std::vector<Vector3>& normals) {
    if (!normals.empty() && normals.size() != vertices_.size())
        return false;
    normals_ = normals;
    ++version_;
    return true;
}

bool Mesh::SetUVs(const std::vector<Vector2>& uv) {
    if (!uv.empty() && uv.size() != vertices_.size())
        return false;
    uv_ = uv;
    ++version_;
    return true;
}

bool Mesh::SetColors(const std::vector<Color>& colors) {
    if (!colors.empty() && colors.size() != vertices_.size())
        return false;
    colors_ = colors;
    ++version_;
    return true;
}

void Mesh::SetSubMeshCount(int count) {
    if (count < 0)
        count = 0;
    // Shrinking discards the lists at the end; growing appends empty ones.
    subMeshes_.resize(static_cast<std::size_t>(count));
    ++version_;
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount())
        return kNoTriangles;
    return subMeshes_[static_cast<std::size_t>(subMesh)];
}

bool Mesh::SetTriangles(const std::vector<int>& triangles, int subMesh) {
    if (subMesh < 0 || triangles.size() % 3 != 0)
        return false;
    const int n = vertexCount();
    for (int i : triangles)
        if (i < 0 || i >= n)
            return false;
    // Growing waits until every check has passed, so a rejected call changes nothing. Setting
    // sub-mesh 2 on a mesh without any creates three lists, the first two empty.
    if (subMesh >= subMeshCount())
        subMeshes_.resize(static_cast<std::size_t>(subMesh) + 1);
    subMeshes_[static_cast<std::size_t>(subMesh)] = triangles;
    ++version_;
    return true;
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    all.reserve(static_cast<std::size_t>(triangleIndexCount()));
    for (const auto& t : subMeshes_) all.insert(all.end(), t.begin(), t.end());
    return all;
}

int Mesh::triangleIndexCount() const {
    std::size_t n = 0;
    for (const auto& t : subMeshes_) n += t.size();
    return static_cast<int>(n);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> acc(vertices_.size(), Vector3::zero());
    for (const auto& tris : subMeshes_) {
        for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
            const int a = tris[i], b = tris[i + 1], c = tris[i + 2];
            // The cross product's length is twice the triangle's area, so adding it unnormalised
            // gives larger faces more weight.
            const Vector3& pa = vertices_[static_cast<std::size_t>(a)];
            // Clockwise front faces in a left-handed frame: (b - a) x (c - a) points out of the front.
            Vector3 n = Vector3::Cross(vertices_[static_cast<std::size_t>(b)] - pa,
                                       vertices_[static_cast<std::size_t>(c)] - pa);
            acc[static_cast<std::size_t>(a)] += n;
            acc[static_cast<std::size_t>(b)] += n;
            acc[static_cast<std::size_t>(c)] += n;
        }
    }
    for (auto& n : acc) {
        // Unused or degenerate vertices get a valid up normal instead of a zero vector the shader
        // would turn into NaN.
        float m = n.magnitude();
        n = m > 1e-12f ? n / m : Vector3::up();
    }
    normals_ = std::move(acc);
    ++version_;
}

void Mesh::RecalculateBounds() {
    // The code below reads vertices_[0], so an empty mesh has to leave here.
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Vector3::Min/Max semantics (a NaN loses to a number), written out so the loop compiles to plain
    // compares instead of library calls: dented car bodies recompute their bounds after every hit.
    auto lower = [](float a, float b) { return (b < a || std::isnan(a)) ? b : a; };
    auto higher = [](float a, float b) { return (b > a || std::isnan(a)) ? b : a; };
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (const auto& v : vertices_) {
        lo = {lower(lo.x, v.x), lower(lo.y, v.y), lower(lo.z, v.z)};
        hi = {higher(hi.x, v.x), higher(hi.y, v.y), higher(hi.z, v.z)};
    }
    bounds_.SetMinMax(lo, hi);
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    // Lists are emptied but not removed, so subMeshCount() is the same afterwards.
    for (auto& t : subMeshes_) t.clear();
    bounds_ = Bounds();
    ++version_;
}

}  // namespace engine
