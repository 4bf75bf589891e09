#include "src/damage/MeshDeformer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/core/PerlinNoise.h"

namespace curbside {

namespace {
constexpr std::uint8_t kDirty = 1;  // in dirtyVerts_ while normals are gathered

// Plain compares, so a run's box compiles to vector min/max; for finite vertices the union of the
// boxes is the mesh's own bounds exactly.
[[gnu::always_inline]] inline float Lower(float a, float b) {
    return b < a ? b : a;
}
[[gnu::always_inline]] inline float Higher(float a, float b) {
    return b > a ? b : a;
}

// Four vertices side by side in vector lanes (SSE on a PC, NEON on a phone). Each lane does what the
// one-vertex code does, in the same order, so a vertex gets the same bits either way.
using F4 = MeshDeformer::Lanes;
using I4 = std::int32_t __attribute__((vector_size(16)));
static_assert(sizeof(engine::Vector3) == 3 * sizeof(float), "vertices are packed float triples");

#if defined(__clang__)
#define CURBSIDE_SHUFFLE4(a, b, i, j, k, l) __builtin_shufflevector(a, b, i, j, k, l)
#else
#define CURBSIDE_SHUFFLE4(a, b, i, j, k, l) __builtin_shuffle(a, b, I4{i, j, k, l})
#endif

[[gnu::always_inline]] inline F4 Splat(float v) {
    return F4{v, v, v, v};
}
// One bit per lane, lane 0 lowest.
[[gnu::always_inline]] inline unsigned Bits(I4 m) {
#if defined(__SSE__)
    return static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(m)));
#else
    const I4 b = m & I4{1, 2, 4, 8};
    return static_cast<unsigned>(b[0] | b[1] | b[2] | b[3]);
#endif
}
[[gnu::always_inline]] inline F4 Select(I4 m, F4 a, F4 b) {
    return m ? a : b;
}
// Lower and Higher lane by lane (one min or max instruction each).
[[gnu::always_inline]] inline F4 Lower4(F4 a, F4 b) {
    return b < a ? b : a;
}
[[gnu::always_inline]] inline F4 Higher4(F4 a, F4 b) {
    return b > a ? b : a;
}
[[gnu::always_inline]] inline F4 Sqrt4(F4 v) {
#if defined(__SSE__)
    return reinterpret_cast<F4>(_mm_sqrt_ps(reinterpret_cast<__m128>(v)));
#else
    return F4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}
// `count` (1..4) vertices into one vector per axis; a group short of four repeats its last vertex.
[[gnu::always_inline]] inline void Load4(const engine::Vector3* v, std::size_t count, F4& x, F4& y, F4& z) {
    F4 a, b, c;  // x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3
    if (count == 4) {
        std::memcpy(&a, v, sizeof a);
        std::memcpy(&b, reinterpret_cast<const char*>(v) + sizeof a, sizeof b);
        std::memcpy(&c, reinterpret_cast<const char*>(v) + 2 * sizeof a, sizeof c);
    } else {
        engine::Vector3 t[4];
        for (std::size_t k = 0; k < 4; ++k) t[k] = v[std::min(k, count - 1)];
        std::memcpy(&a, t, sizeof a);
        std::memcpy(&b, reinterpret_cast<const char*>(t) + sizeof a, sizeof b);
        std::memcpy(&c, reinterpret_cast<const char*>(t) + 2 * sizeof a, sizeof c);
    }
    x = CURBSIDE_SHUFFLE4(CURBSIDE_SHUFFLE4(a, b, 0, 3, 6, 7), c, 0, 1, 2, 5);
    y = CURBSIDE_SHUFFLE4(CURBSIDE_SHUFFLE4(a, b, 1, 4, 7, 7), c, 0, 1, 2, 6);
    z = CURBSIDE_SHUFFLE4(CURBSIDE_SHUFFLE4(a, b, 2, 5, 5, 5), c, 0, 1, 4, 7);
}

// The first `count` lanes of the three axes as four padded vertices (w = 0): a 4 × 4 transpose.
[[gnu::always_inline]] inline void Pad4(F4 x, F4 y, F4 z, F4 out[4]) {
    const F4 zero = Splat(0.0f);
    const F4 xy01 = CURBSIDE_SHUFFLE4(x, y, 0, 4, 1, 5), z01 = CURBSIDE_SHUFFLE4(z, zero, 0, 4, 1, 5);
    const F4 xy23 = CURBSIDE_SHUFFLE4(x, y, 2, 6, 3, 7), z23 = CURBSIDE_SHUFFLE4(z, zero, 2, 6, 3, 7);
    out[0] = CURBSIDE_SHUFFLE4(xy01, z01, 0, 1, 4, 5);
    out[1] = CURBSIDE_SHUFFLE4(xy01, z01, 2, 3, 6, 7);
    out[2] = CURBSIDE_SHUFFLE4(xy23, z23, 0, 1, 4, 5);
    out[3] = CURBSIDE_SHUFFLE4(xy23, z23, 2, 3, 6, 7);
}

// The inverse of Load4: the first `count` lanes back as vertices. A full group is written as three
// overlapping four-float stores (each one's fourth float is overwritten by the next) and a last
// three-float one, so nothing past the group is touched.
[[gnu::always_inline]] inline void Store4(engine::Vector3* v, std::size_t count, F4 x, F4 y, F4 z) {
    F4 p[4];
    Pad4(x, y, z, p);
    if (count == 4) {
        char* out = reinterpret_cast<char*>(v);
        std::memcpy(out, &p[0], sizeof p[0]);
        std::memcpy(out + sizeof(engine::Vector3), &p[1], sizeof p[1]);
        std::memcpy(out + 2 * sizeof(engine::Vector3), &p[2], sizeof p[2]);
        std::memcpy(out + 3 * sizeof(engine::Vector3), &p[3], sizeof(engine::Vector3));
        return;
    }
    for (std::size_t k = 0; k < count; ++k) v[k] = {p[k][0], p[k][1], p[k][2]};
}

// CurveTable's reading in four lanes, step for step. Lanes outside `in` read the first entry.
[[gnu::always_inline]] inline F4 Curve4(const DamageRules::CurveTable& curve, F4 t, I4 in) {
    constexpr int kSegments = DamageRules::CurveTable::kSegments;
    const F4 zero = Splat(0.0f), one = Splat(1.0f);
    const F4 clamped = Select(t <= zero, zero, Select(t >= one, one, t));
    const F4 x = Select(in, clamped * static_cast<float>(kSegments), zero);
    const I4 last = x >= Splat(static_cast<float>(kSegments));
    const I4 i = (__builtin_convertvector(x, I4) & ~last) | (I4{kSegments - 1, kSegments - 1, kSegments - 1, kSegments - 1} & last);
    const F4 f = x - __builtin_convertvector(i, F4);
    const float* v = curve.values.data();
    const F4 v0 = {v[i[0]], v[i[1]], v[i[2]], v[i[3]]};
    const F4 v1 = {v[i[0] + 1], v[i[1] + 1], v[i[2] + 1], v[i[3] + 1]};
    return v0 + (v1 - v0) * f;
}

[[gnu::always_inline]] inline engine::Vector3 UnitOrUp(engine::Vector3 n) {
    // Unused or degenerate vertices get a valid up normal instead of a zero vector the shader would
    // turn into NaN.
    const float m = n.magnitude();
    const bool ok = m > 1e-12f;
    const float r = ok ? 1.0f / m : 0.0f;
    return {n.x * r, ok ? n.y * r : 1.0f, n.z * r};
}

// A face normal, (b - a) x (c - a), which points out of the front for clockwise front faces in a
// left-handed frame. From the padded copy of the vertices: one load per corner, and the cross product
// in lanes with the products and differences of Vector3::Cross, so the same bits.
// `corners` are byte offsets into `verts` (vertex × sizeof(F4)), which saves the scaling per corner.
[[gnu::always_inline]] inline F4& At(F4* base, int offset) {
    return *reinterpret_cast<F4*>(reinterpret_cast<char*>(base) + offset);
}
[[gnu::always_inline]] inline const F4& At(const F4* base, int offset) {
    return *reinterpret_cast<const F4*>(reinterpret_cast<const char*>(base) + offset);
}
[[gnu::always_inline]] inline F4 FaceNormal4(const F4* verts, const int* corners) {
    const F4 a = At(verts, corners[0]);
    const F4 u = At(verts, corners[1]) - a, v = At(verts, corners[2]) - a;
    return CURBSIDE_SHUFFLE4(u, u, 1, 2, 0, 3) * CURBSIDE_SHUFFLE4(v, v, 2, 0, 1, 3) -
           CURBSIDE_SHUFFLE4(u, u, 2, 0, 1, 3) * CURBSIDE_SHUFFLE4(v, v, 1, 2, 0, 3);
}

// The first `count` lanes of the three axes as padded vertices.
[[gnu::always_inline]] inline void StorePadded4(F4* out, std::size_t count, F4 x, F4 y, F4 z) {
    F4 p[4];
    Pad4(x, y, z, p);
    if (count == 4) {
        out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3];
        return;
    }
    for (std::size_t k = 0; k < count; ++k) out[k] = p[k];
}

// The sum of the face normals of the listed triangles, in list order.
[[gnu::always_inline]] inline engine::Vector3 SumFaces(const F4* faces, const int* begin, const int* end) {
    F4 sum = Splat(0.0f);
    for (const int* k = begin; k != end; ++k) sum += faces[*k];
    return {sum[0], sum[1], sum[2]};
}
}  // namespace

void MeshDeformer::Build(std::span<const engine::Vector3> verts, std::span<const int> triangles) {
    const std::size_t n = verts.size();
    // Corners are kept as byte offsets (below), so a vertex number must fit one.
    const int count = static_cast<int>(std::min<std::size_t>(n, std::numeric_limits<int>::max() / sizeof(F4)));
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
    for (int& corner : triangles_) corner *= static_cast<int>(sizeof(F4));

    faceNormals_.assign(tris, Splat(0.0f));
    vertexSums_.assign(n, Splat(0.0f));
    padded_.assign(n, Splat(0.0f));
    normals_.assign(n, engine::Vector3::up());
    boxes_.assign((n + kBlock - 1) / kBlock, Box{});
    vertexMark_.assign(n, 0);
    triangleMark_.assign(tris, 0);
    groupMoved_.assign((n + 3) / 4, 0);
    movedGroups_.clear();
    movedGroups_.reserve(groupMoved_.size());
    movedCount_ = 0;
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
    for (std::size_t i = 0; i < verts.size(); ++i) padded_[i] = F4{verts[i].x, verts[i].y, verts[i].z, 0.0f};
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
    const F4 invSqrRadius = Splat(1.0f / sqrRadius);
    const F4 s = Splat(static_cast<float>(noiseSize));
    const F4 px = Splat(point.x), py = Splat(point.y), pz = Splat(point.z);
    const F4 ux = Splat(displacement.x), uy = Splat(displacement.y), uz = Splat(displacement.z);
    const F4 r2 = Splat(sqrRadius);
    constexpr std::size_t kGroups = kBlock / 4;
    static_assert(kBlock % 4 == 0);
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
        // The groups of four with a vertex in reach first, with their noise arguments; then their noise
        // in one go, then the moves.
        const std::size_t begin = b * kBlock, end = std::min(verts.size(), begin + kBlock);
        std::array<F4, kGroups> gx, gy, gz, gq;
        std::array<I4, kGroups> gin;
        std::array<std::size_t, kGroups> gfirst;
        alignas(16) std::array<float, kBlock> nx, ny, noise;
        std::size_t groups = 0;
        for (std::size_t i = begin; i < end; i += 4) {
            F4 x, y, z;
            Load4(verts.data() + i, std::min<std::size_t>(4, end - i), x, y, z);
            const F4 ex = x - px, ey = y - py, ez = z - pz;
            const F4 q = ex * ex + ey * ey + ez * ez;
            // The lanes past the end of a short group repeat its last vertex; they are left out of what
            // is stored and marked. A vertex that is not a number is never in reach (nor a cell of the
            // curve table to read).
            const I4 in = q < r2;
            if (!Bits(in))
                continue;
            gx[groups] = x, gy[groups] = y, gz[groups] = z, gq[groups] = q, gin[groups] = in;
            gfirst[groups] = i;
            const F4 sx = s * x, sy = s * y;
            std::memcpy(nx.data() + 4 * groups, &sx, sizeof sx);
            std::memcpy(ny.data() + 4 * groups, &sy, sizeof sy);
            ++groups;
        }
        if (groups == 0)
            continue;
        if (useNoise)
            engine::PerlinNoise::SampleMany(std::span(nx).first(4 * groups), std::span(ny).first(4 * groups),
                                            std::span(noise).first(4 * groups));
        for (std::size_t g = 0; g < groups; ++g) {
            F4 factor = Splat(1.0f);
            if (useNoise) {
                std::memcpy(&factor, noise.data() + 4 * g, sizeof factor);
                factor += 0.5f;
            }
            const I4 in = gin[g];
            const F4 w = Curve4(curve, gq[g] * invSqrRadius, in) * factor;
            const F4 x = Select(in, gx[g] + ux * w, gx[g]);
            const F4 y = Select(in, gy[g] + uy * w, gy[g]);
            const F4 z = Select(in, gz[g] + uz * w, gz[g]);
            const std::size_t first = gfirst[g];
            Store4(verts.data() + first, std::min<std::size_t>(4, end - first), x, y, z);
            StorePadded4(padded_.data() + first, std::min<std::size_t>(4, end - first), x, y, z);
            const unsigned bits = Bits(in) & ((1u << std::min<std::size_t>(4, end - first)) - 1u);
            std::uint8_t& marks = groupMoved_[first / 4];
            if (const unsigned fresh = bits & ~static_cast<unsigned>(marks)) {
                if (!marks)
                    movedGroups_.push_back(static_cast<int>(first / 4));
                marks = static_cast<std::uint8_t>(marks | fresh);
                movedCount_ += std::popcount(fresh);
            }
        }
        // The run's box, from its padded vertices (now all current): for finite vertices the order of
        // the compares does not matter.
        const F4* p = padded_.data() + begin;
        F4 lo = p[0], hi = p[0];
        for (std::size_t i = 1; i < end - begin; ++i) {
            lo = Lower4(lo, p[i]);
            hi = Higher4(hi, p[i]);
        }
        boxes_[b] = {{lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}};
        touched = true;
    }
    return touched;
}

void MeshDeformer::AllNormals() {
    // Each face is added to its three corners as it is worked out: in triangle order, which is the
    // order of every vertex's list, so the sums are the gathered ones.
    // The sums start at zero: Build makes them so, and each pass clears them as it reads them.
    F4* sums = vertexSums_.data();
    F4* faces = faceNormals_.data();
    const F4* padded = padded_.data();
    const int* corners = triangles_.data();
    for (std::size_t t = 0; t < faceNormals_.size(); ++t, corners += 3) {
        const F4 n = FaceNormal4(padded, corners);
        faces[t] = n;
        At(sums, corners[0]) += n;
        At(sums, corners[1]) += n;
        At(sums, corners[2]) += n;
    }
    const std::size_t n = normals_.size();
    for (std::size_t v = 0; v < n; v += 4) {
        const std::size_t count = std::min<std::size_t>(4, n - v);
        const F4 s0 = sums[v], s1 = count > 1 ? sums[v + 1] : s0, s2 = count > 2 ? sums[v + 2] : s0,
                 s3 = count > 3 ? sums[v + 3] : s0;
        sums[v] = Splat(0.0f);
        if (count > 1)
            sums[v + 1] = Splat(0.0f);
        if (count > 2)
            sums[v + 2] = Splat(0.0f);
        if (count > 3)
            sums[v + 3] = Splat(0.0f);
        // To one vector per axis, then UnitOrUp in four lanes.
        const F4 t0 = CURBSIDE_SHUFFLE4(s0, s1, 0, 4, 1, 5), t1 = CURBSIDE_SHUFFLE4(s2, s3, 0, 4, 1, 5);
        const F4 t2 = CURBSIDE_SHUFFLE4(s0, s1, 2, 6, 3, 7), t3 = CURBSIDE_SHUFFLE4(s2, s3, 2, 6, 3, 7);
        const F4 x = CURBSIDE_SHUFFLE4(t0, t1, 0, 1, 4, 5), y = CURBSIDE_SHUFFLE4(t0, t1, 2, 3, 6, 7);
        const F4 z = CURBSIDE_SHUFFLE4(t2, t3, 0, 1, 4, 5);
        const F4 m = Sqrt4(x * x + y * y + z * z);
        const I4 ok = m > Splat(1e-12f);
        const F4 r = Select(ok, Splat(1.0f) / Select(ok, m, Splat(1.0f)), Splat(0.0f));
        Store4(normals_.data() + v, count, x * r, Select(ok, y * r, Splat(1.0f)), z * r);
    }
}

void MeshDeformer::MovedNormals() {
    // The faces that use a moved vertex change; the vertices of those faces get their normals again.
    for (int g : movedGroups_)
        for (unsigned bits = groupMoved_[static_cast<std::size_t>(g)]; bits; bits &= bits - 1) {
            const auto v = static_cast<std::size_t>(4 * g + std::countr_zero(bits));
            for (int k = vertexTriStart_[v]; k < vertexTriStart_[v + 1]; ++k) {
                const int t = vertexTris_[static_cast<std::size_t>(k)];
                if (!triangleMark_[static_cast<std::size_t>(t)]) {
                    triangleMark_[static_cast<std::size_t>(t)] = 1;
                    dirtyTris_.push_back(t);
                }
            }
        }
    for (int t : dirtyTris_) {
        const auto ut = static_cast<std::size_t>(t);
        faceNormals_[ut] = FaceNormal4(padded_.data(), &triangles_[ut * 3]);
        triangleMark_[ut] = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const int v = triangles_[ut * 3 + c] / static_cast<int>(sizeof(F4));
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
    for (int g : movedGroups_) groupMoved_[static_cast<std::size_t>(g)] = 0;
    movedGroups_.clear();
    movedCount_ = 0;
}

void MeshDeformer::Finish(std::span<const engine::Vector3> verts, bool normals) {
    if (verts.size() != vertexMark_.size())
        return;
    if (boxesStale_)
        RefreshBoxes(verts);
    if (normals) {
        // Past about half the vertices, tracking which faces changed costs more than redoing them all.
        if (normalsStale_ || 2 * movedCount_ > normals_.size())
            AllNormals();
        else
            MovedNormals();
        normalsStale_ = false;
    } else if (movedCount_ > 0) {
        normalsStale_ = true;
    }
    ClearMoved();
}

}  // namespace curbside
