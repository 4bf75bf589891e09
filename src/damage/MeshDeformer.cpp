#include "src/damage/MeshDeformer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/PerlinNoise.h"

namespace curbside {

namespace {
constexpr std::uint8_t kMoved = 1;  // in moved_ since the last Finish
constexpr std::uint8_t kDirty = 2;  // in dirtyVerts_ while normals are gathered

// Plain compares, so a run's box compiles to vector min/max; for finite vertices the union of the
// boxes is the mesh's own bounds exactly.
[[gnu::always_inline]] inline float Lower(float a, float b) {
    return b < a ? b : a;
}
[[gnu::always_inline]] inline float Higher(float a, float b) {
    return b > a ? b : a;
}

[[gnu::always_inline]] inline engine::Vector3 UnitOrUp(engine::Vector3 n) {
    // Unused or degenerate vertices get a valid up normal instead of a zero vector the shader would
    // turn into NaN.
    const float m = n.magnitude();
    const bool ok = m > 1e-12f;
    const float r = ok ? 1.0f / m : 0.0f;
    return {n.x * r, ok ? n.y * r : 1.0f, n.z * r};
}

// Clockwise front faces in a left-handed frame: (b - a) x (c - a) points out of the front.
template <class Face>
[[gnu::always_inline]] inline Face FaceNormal(const engine::Vector3* verts, const int* corners) {
    const engine::Vector3 pa = verts[corners[0]];
    const engine::Vector3 n = engine::Vector3::Cross(verts[corners[1]] - pa, verts[corners[2]] - pa);
    return {n.x, n.y, n.z, 0.0f};
}

// The sum of the face normals of the listed triangles, in list order.
template <class Face>
[[gnu::always_inline]] inline engine::Vector3 SumFaces(const Face* faces, const int* begin, const int* end) {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    for (const int* k = begin; k != end; ++k) {
        const Face& f = faces[*k];
        x += f.x;
        y += f.y;
        z += f.z;
        w += f.w;
    }
    return {x, y, z};
}
}  // namespace

void MeshDeformer::Build(std::span<const engine::Vector3> verts, std::span<const int> triangles) {
    const std::size_t n = verts.size();
    const int count = static_cast<int>(n);
    triangles_.clear();
    triangles_.reserve(triangles.size());
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count)
            continue;
        triangles_.insert(triangles_.end(), {a, b, c});
    }
    const std::size_t tris = triangles_.size() / 3;

    // Which triangles use each vertex, ascending, one entry per corner: gathering face normals in this
    // order adds them in the same order as a pass over the triangles would.
    vertexTriStart_.assign(n + 1, 0);
    for (int v : triangles_) ++vertexTriStart_[static_cast<std::size_t>(v) + 1];
    for (std::size_t v = 0; v < n; ++v) vertexTriStart_[v + 1] += vertexTriStart_[v];
    vertexTris_.resize(triangles_.size());
    std::vector<int> fill(vertexTriStart_.begin(), vertexTriStart_.end() - 1);
    for (std::size_t i = 0; i < triangles_.size(); ++i)
        vertexTris_[static_cast<std::size_t>(fill[static_cast<std::size_t>(triangles_[i])]++)] = static_cast<int>(i / 3);

    faceNormals_.assign(tris, Face{});
    normals_.assign(n, engine::Vector3::up());
    boxes_.assign((n + kBlock - 1) / kBlock, Box{});
    vertexMark_.assign(n, 0);
    triangleMark_.assign(tris, 0);
    moved_.clear();
    moved_.reserve(n);
    dirtyTris_.clear();
    dirtyTris_.reserve(tris);
    dirtyVerts_.clear();
    dirtyVerts_.reserve(n);
    Refresh(verts);
}

void MeshDeformer::Refresh(std::span<const engine::Vector3> verts) {
    Invalidate();
    Finish(verts, true);
}

void MeshDeformer::RefreshBox(std::span<const engine::Vector3> verts, std::size_t block) {
    const std::size_t begin = block * kBlock, end = std::min(verts.size(), begin + kBlock);
    engine::Vector3 lo = verts[begin], hi = verts[begin];
    for (std::size_t i = begin + 1; i < end; ++i) {
        const engine::Vector3 v = verts[i];
        lo = {Lower(lo.x, v.x), Lower(lo.y, v.y), Lower(lo.z, v.z)};
        hi = {Higher(hi.x, v.x), Higher(hi.y, v.y), Higher(hi.z, v.z)};
    }
    boxes_[block] = {lo, hi};
}

void MeshDeformer::RefreshBoxes(std::span<const engine::Vector3> verts) {
    for (std::size_t b = 0; b < boxes_.size(); ++b) RefreshBox(verts, b);
    boxesStale_ = false;
}

engine::Bounds MeshDeformer::bounds() const {
    engine::Bounds result;
    if (boxes_.empty())
        return result;
    engine::Vector3 lo = boxes_[0].lo, hi = boxes_[0].hi;
    for (const Box& b : boxes_) {
        lo = {Lower(lo.x, b.lo.x), Lower(lo.y, b.lo.y), Lower(lo.z, b.lo.z)};
        hi = {Higher(hi.x, b.hi.x), Higher(hi.y, b.hi.y), Higher(hi.z, b.hi.z)};
    }
    result.SetMinMax(lo, hi);
    return result;
}

bool MeshDeformer::Deform(std::span<engine::Vector3> verts, engine::Vector3 point, float radius,
                          engine::Vector3 displacement, const DamageRules::CurveTable& curve, bool useNoise,
                          int noiseSize) {
    const float sqrRadius = radius * radius;
    if (!(sqrRadius > 0.0f) || verts.size() != vertexMark_.size())
        return false;
    if (boxesStale_)
        RefreshBoxes(verts);
    const float invSqrRadius = 1.0f / sqrRadius;
    const float s = static_cast<float>(noiseSize);
    bool touched = false;
    for (std::size_t b = 0; b < boxes_.size(); ++b) {
        // The squared distance from the point to the run's box is at most that to any vertex in it,
        // also in floating point (each step is monotonic), so a run beyond the radius holds no vertex
        // the hit moves.
        const Box& box = boxes_[b];
        const float dx = std::max({box.lo.x - point.x, 0.0f, point.x - box.hi.x});
        const float dy = std::max({box.lo.y - point.y, 0.0f, point.y - box.hi.y});
        const float dz = std::max({box.lo.z - point.z, 0.0f, point.z - box.hi.z});
        if (dx * dx + dy * dy + dz * dz >= sqrRadius)
            continue;
        // The vertices in reach first, then their noise in one go, then the moves.
        const std::size_t begin = b * kBlock, end = std::min(verts.size(), begin + kBlock);
        std::array<int, kBlock> inReach;
        std::array<float, kBlock> weight, nx, ny, noise;
        std::size_t count = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const engine::Vector3 v = verts[i];
            const float q = (v - point).sqrMagnitude();
            if (q >= sqrRadius)
                continue;
            inReach[count] = static_cast<int>(i);
            weight[count] = q;
            nx[count] = s * v.x;
            ny[count] = s * v.y;
            ++count;
        }
        if (count == 0)
            continue;
        if (useNoise)
            engine::PerlinNoise::SampleMany(std::span(nx).first(count), std::span(ny).first(count),
                                            std::span(noise).first(count));
        for (std::size_t k = 0; k < count; ++k) {
            const auto i = static_cast<std::size_t>(inReach[k]);
            const float factor = useNoise ? noise[k] + 0.5f : 1.0f;
            verts[i] += displacement * (curve(weight[k] * invSqrRadius) * factor);
            if (!(vertexMark_[i] & kMoved)) {
                vertexMark_[i] |= kMoved;
                moved_.push_back(static_cast<int>(i));
            }
        }
        touched = true;
        RefreshBox(verts, b);
    }
    return touched;
}

void MeshDeformer::AllNormals(std::span<const engine::Vector3> verts) {
    for (std::size_t t = 0; t < faceNormals_.size(); ++t) faceNormals_[t] = FaceNormal<Face>(verts.data(), &triangles_[t * 3]);
    // Each vertex's sum is a chain of dependent adds, one per face; summing two vertices side by side
    // runs two chains at once. Every vertex still adds its faces in its own order, so the sums are
    // the same as one vertex at a time.
    using Lanes = float __attribute__((vector_size(16)));
    const auto* faces = reinterpret_cast<const Lanes*>(faceNormals_.data());
    const int* tris = vertexTris_.data();
    const int* start = vertexTriStart_.data();
    const std::size_t n = normals_.size();
    std::size_t v = 0;
    for (; v + 1 < n; v += 2) {
        const int *a = tris + start[v], *aEnd = tris + start[v + 1];
        const int *b = aEnd, *bEnd = tris + start[v + 2];
        Lanes sa = {0, 0, 0, 0}, sb = {0, 0, 0, 0};
        for (; a != aEnd && b != bEnd; ++a, ++b) {
            sa += faces[*a];
            sb += faces[*b];
        }
        for (; a != aEnd; ++a) sa += faces[*a];
        for (; b != bEnd; ++b) sb += faces[*b];
        normals_[v] = UnitOrUp({sa[0], sa[1], sa[2]});
        normals_[v + 1] = UnitOrUp({sb[0], sb[1], sb[2]});
    }
    if (v < n)
        normals_[v] = UnitOrUp(SumFaces(faceNormals_.data(), tris + start[v], tris + start[v + 1]));
}

void MeshDeformer::MovedNormals(std::span<const engine::Vector3> verts) {
    // The faces that use a moved vertex change; the vertices of those faces get their normals again.
    for (int v : moved_)
        for (int k = vertexTriStart_[static_cast<std::size_t>(v)]; k < vertexTriStart_[static_cast<std::size_t>(v) + 1]; ++k) {
            const int t = vertexTris_[static_cast<std::size_t>(k)];
            if (!triangleMark_[static_cast<std::size_t>(t)]) {
                triangleMark_[static_cast<std::size_t>(t)] = 1;
                dirtyTris_.push_back(t);
            }
        }
    for (int t : dirtyTris_) {
        const auto ut = static_cast<std::size_t>(t);
        faceNormals_[ut] = FaceNormal<Face>(verts.data(), &triangles_[ut * 3]);
        triangleMark_[ut] = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const int v = triangles_[ut * 3 + c];
            if (!(vertexMark_[static_cast<std::size_t>(v)] & kDirty)) {
                vertexMark_[static_cast<std::size_t>(v)] |= kDirty;
                dirtyVerts_.push_back(v);
            }
        }
    }
    for (int v : dirtyVerts_) {
        const auto uv = static_cast<std::size_t>(v);
        normals_[uv] = UnitOrUp(SumFaces(faceNormals_.data(), vertexTris_.data() + vertexTriStart_[uv],
                                         vertexTris_.data() + vertexTriStart_[uv + 1]));
        vertexMark_[uv] &= static_cast<std::uint8_t>(~kDirty);
    }
    dirtyTris_.clear();
    dirtyVerts_.clear();
}

void MeshDeformer::ClearMoved() {
    for (int v : moved_) vertexMark_[static_cast<std::size_t>(v)] &= static_cast<std::uint8_t>(~kMoved);
    moved_.clear();
}

void MeshDeformer::Finish(std::span<const engine::Vector3> verts, bool normals) {
    if (verts.size() != vertexMark_.size())
        return;
    if (boxesStale_)
        RefreshBoxes(verts);
    if (normals) {
        // Past about half the vertices, tracking which faces changed costs more than redoing them all.
        if (normalsStale_ || 2 * moved_.size() > normals_.size())
            AllNormals(verts);
        else
            MovedNormals(verts);
        normalsStale_ = false;
    } else if (!moved_.empty()) {
        normalsStale_ = true;
    }
    ClearMoved();
}

}  // namespace curbside
