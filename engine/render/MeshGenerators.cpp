/*
 * Builds meshes from formulas. Each generator fills a local Builder with vertices and index
 * triples, and Finish turns that into a Mesh with normals and bounds. CarBody and CarPanel sample
 * the same CarSurface, so a panel follows the shell it is cut from. ByName picks a generator by
 * name and fills absent parameters with defaults, but does not check values: CheckParameter and
 * CheckCarShape are separate and belong before it.
 */
#include "engine/render/MeshGenerators.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/math/Mathf.h"

namespace engine {

namespace {

// Collects geometry before a Mesh exists. v, n and uv grow together in Add and so stay one per
// vertex, as the Mesh setters demand; tris holds indices into them.
struct Builder {
    std::vector<Vector3> v;
    std::vector<Vector3> n;
    std::vector<Vector2> uv;
    std::vector<int> tris;

    // Returns the new vertex's index, which callers use to build triangles.
    int Add(Vector3 p, Vector3 normal, Vector2 t) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(t);
        return static_cast<int>(v.size()) - 1;
    }
    // Corners in the order bottom-left, top-left, top-right, bottom-right as seen from the front.
    void Quad(int a, int b, int c, int d) { tris.insert(tris.end(), {a, b, c, a, c, d}); }
    // A flat rectangle with outward normal `normal` and `up` in its plane.
    void Face(Vector3 center, Vector3 normal, Vector3 up, float halfW, float halfH, Vector2 uvScale) {
        // Points to the right of a viewer facing the front: normal +z with up +y gives -x. normal
        // and up must be perpendicular unit vectors, or the rectangle comes out at the wrong size.
        const Vector3 right = Vector3::Cross(up, -normal);
        const int a = Add(center - right * halfW - up * halfH, normal, {0, 0});
        const int b = Add(center - right * halfW + up * halfH, normal, {0, uvScale.y});
        const int c = Add(center + right * halfW + up * halfH, normal, {uvScale.x, uvScale.y});
        const int d = Add(center + right * halfW - up * halfH, normal, {uvScale.x, 0});
        Quad(a, b, c, d);
    }
    MeshPtr Finish(const std::string& name, bool recomputeNormals = false) {
        auto m = std::make_shared<Mesh>(name);
        // Vertices go first because the uv, triangle and normal setters check against their count.
        // Normals can only be recomputed once the triangles are in.
        m->SetVertices(v);
        m->SetUVs(uv);
        m->SetTriangles(tris, 0);
        if (recomputeNormals)
            m->RecalculateNormals();
        else
            m->SetNormals(n);
        m->RecalculateBounds();
        return m;
    }
};

// Each face gets four vertices of its own, 24 per box, so the edges stay hard and every face has
// its own uvs. Calls add up in one Builder, which is how several boxes become one mesh.
void BoxFaces(Builder& b, Vector3 center, Vector3 size, float tile, bool perMetre) {
    const Vector3 h = size * 0.5f;
    auto uvs = [&](float w, float hgt) {
        // Per metre, a 10 by 2 face with tile 1 gets uvs up to (10, 2), so the texture keeps its
        // scale. Otherwise each face spans tile by tile whatever its size.
        return perMetre ? Vector2(w * tile, hgt * tile) : Vector2(tile, tile);
    };
    b.Face(center + Vector3(0, 0, h.z), Vector3::forward(), Vector3::up(), h.x, h.y, uvs(size.x, size.y));
    b.Face(center - Vector3(0, 0, h.z), Vector3::back(), Vector3::up(), h.x, h.y, uvs(size.x, size.y));
    b.Face(center + Vector3(h.x, 0, 0), Vector3::right(), Vector3::up(), h.z, h.y, uvs(size.z, size.y));
    b.Face(center - Vector3(h.x, 0, 0), Vector3::left(), Vector3::up(), h.z, h.y, uvs(size.z, size.y));
    // World up is the normal here and cannot also lie in the plane, so the top uses +z as its up
    // direction and the bottom -z.
    b.Face(center + Vector3(0, h.y, 0), Vector3::up(), Vector3::forward(), h.x, h.z, uvs(size.x, size.z));
    b.Face(center - Vector3(0, h.y, 0), Vector3::down(), Vector3::back(), h.x, h.z, uvs(size.x, size.z));
}

float Smooth(float a, float b, float t) {
    // The clamp holds the result between a and b outside the range. The cubic is flat at both
    // ends, so curves joined there meet without a kink: t = 0.25 becomes 0.15625, and t = 0.5
    // stays 0.5.
    t = Mathf::Clamp01(t);
    t = t * t * (3 - 2 * t);
    return a + (b - a) * t;
}

float Get(const std::map<std::string, float>& p, const char* key, float def) {
    auto it = p.find(key);
    return it != p.end() ? it->second : def;
}

}  // namespace

MeshPtr MeshGenerators::Box(Vector3 size, float uvTile) {
    Builder b;
    BoxFaces(b, Vector3::zero(), size, uvTile, false);
    return b.Finish("Box");
}

// A flat grid centred on the origin. Two subdivisions give 3 x 3 vertices and 8 triangles;
// anything below 1 counts as 1.
MeshPtr MeshGenerators::Plane(float sizeX, float sizeZ, float tilesX, float tilesZ, int subdivisions) {
    Builder b;
    const int n = std::max(1, subdivisions);
    for (int iz = 0; iz <= n; ++iz)
        for (int ix = 0; ix <= n; ++ix) {
            const float fx = static_cast<float>(ix) / n, fz = static_cast<float>(iz) / n;
            b.Add({(fx - 0.5f) * sizeX, 0, (fz - 0.5f) * sizeZ}, Vector3::up(), {fx * tilesX, fz * tilesZ});
        }
    // Seen from above (looking down -y with +z up the screen) a clockwise quad runs
    // (x0,z0) -> (x0,z1) -> (x1,z1) -> (x1,z0).
    for (int iz = 0; iz < n; ++iz)
        for (int ix = 0; ix < n; ++ix) {
            // Rows are n + 1 vertices long, so the vertex one step along z is n + 1 further on.
            // With n = 2, cell (ix 0, iz 1) starts at 3 and its z neighbour is 6.
            const int i00 = iz * (n + 1) + ix, i01 = i00 + (n + 1);
            b.Quad(i00, i01, i01 + 1, i00 + 1);
        }
    return b.Finish("Plane");
}

// The axle runs along x, with the origin at the centre.
MeshPtr MeshGenerators::Cylinder(float radius, float width, int segments) {
    Builder b;
    // Fewer than three segments would enclose no volume.
    segments = std::max(3, segments);
    const float hx = width * 0.5f;
    // Tread: one ring at each side, duplicated along the seam for a clean uv wrap.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * Mathf::PI * static_cast<float>(i) / segments;
        const Vector3 dir(0, std::sin(a), std::cos(a));
        const float u = static_cast<float>(i) / segments;
        b.Add(Vector3(-hx, 0, 0) + dir * radius, dir, {u, 0});
        b.Add(Vector3(hx, 0, 0) + dir * radius, dir, {u, 1});
    }
    for (int i = 0; i < segments; ++i) {
        // The loop above stored left and right vertices in turn, so even indices lie at -x and odd
        // ones at +x. The extra pair at i = segments lets the last quad end at u = 1 without
        // wrapping back to index 0.
        const int l0 = 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        // Angle grows from +z toward +y; seen from outside, l0 -> r0 -> r1 -> l1 runs clockwise.
        b.Quad(l0, r0, r1, l1);
    }
    // Caps facing -x and +x.
    for (int side = -1; side <= 1; side += 2) {
        const Vector3 normal(static_cast<float>(side), 0, 0);
        // Caps do not reuse the tread's vertices, because their normals point along the axle
        // instead of outward.
        const int c = b.Add({side * hx, 0, 0}, normal, {0.5f, 0.5f});
        const int first = static_cast<int>(b.v.size());
        for (int i = 0; i <= segments; ++i) {
            const float a = 2 * Mathf::PI * static_cast<float>(i) / segments;
            b.Add({side * hx, std::sin(a) * radius, std::cos(a) * radius}, normal,
                  {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (int i = 0; i < segments; ++i) {
            // The two caps are seen from opposite sides, so the same ring order has to be wound
            // the other way round.
            if (side > 0)
                b.tris.insert(b.tris.end(), {c, first + i + 1, first + i});
            else
                b.tris.insert(b.tris.end(), {c, first + i, first + i + 1});
        }
    }
    return b.Finish("Cylinder");
}

namespace {

// The car body's surface: ring i of nz along the length (t = 0 tail, 1 nose) at angle a around it
// (0 the right side, 90° the top, 180° the left side, 270° the underside).
struct CarSurface {
    // Held by reference, so the shape has to outlive the surface.
    const CarBodyShape& s;
    float halfL, halfW, roofHalfW;
    explicit CarSurface(const CarBodyShape& shape)
        : s(shape), halfL(shape.length * 0.5f), halfW(shape.width * 0.5f), roofHalfW(shape.roofWidth * 0.5f) {}

    // Height of the top line along the car: hood, windscreen, roof, rear window, boot.
    float Top(float z) const {
        // Sections run from nose to tail: halfL > windscreenBase > roofFront > roofRear >
        // bootStart > -halfL. The gaps between them are the divisors here, which is why
        // CheckCarShape demands that order. Each section ends at the height where the next begins,
        // so the line has no steps.
        if (z > s.windscreenBase)
            return Smooth(s.hoodHeight - 0.12f, s.hoodHeight, (halfL - z) / (halfL - s.windscreenBase));
        if (z > s.roofFront)
            return Smooth(s.hoodHeight, s.roofHeight, (s.windscreenBase - z) / (s.windscreenBase - s.roofFront));
        if (z > s.roofRear)
            return s.roofHeight;
        if (z > s.bootStart)
            return Smooth(s.roofHeight, s.bootHeight, (s.roofRear - z) / (s.roofRear - s.bootStart));
        return Smooth(s.bootHeight, s.bootHeight - 0.06f, (s.bootStart - z) / (s.bootStart + halfL));
    }
    // The same middle that Point uses for its cross-section; CarPanel lifts its vertices away from
    // it.
    float MidHeight(float z) const { return (Top(z) + s.groundClearance) * 0.5f; }
    Vector3 Point(float t, float a) const {
        const float z = -halfL + t * s.length;
        // Rounded nose and tail: a superellipse falloff keeps the sides straight for most of the length.
        const float e = std::fabs(2 * t - 1);
        // About 0.997 halfway to an end (e = 0.5), 0.88 at e = 0.9 and 0 at the end itself. The
        // max keeps a rounding error from giving pow a negative base, which would yield NaN.
        const float endScale = std::pow(std::max(0.0f, 1 - std::pow(e, 6.0f)), 1.0f / 6.0f);
        const float yTop = Top(z);
        const float yBot = s.groundClearance;
        const float yMid = (yTop + yBot) * 0.5f;
        const float ca = std::cos(a), sa = std::sin(a);
        // Boxy superellipse cross-section.
        const float px = std::copysign(std::pow(std::fabs(ca), 0.35f), ca);
        // The exponent 0.35 pushes the section toward a rectangle: at 45° both factors are about
        // 0.89 instead of 0.71. pow gets the absolute value because a negative base with a
        // fractional exponent is NaN; copysign then restores the side.
        const float py = std::copysign(std::pow(std::fabs(sa), 0.35f), sa);
        // Maps py from -1…1 to the span between underside and top line.
        float y = yBot + (py + 1) * 0.5f * (yTop - yBot);
        float w = halfW;
        // Above the belt the sides lean in, reaching the roof's half width at the top line. The
        // small margin avoids dividing by almost nothing where the top line is barely above the
        // belt.
        if (y > s.beltHeight && yTop > s.beltHeight + 1e-3f)
            w = Smooth(halfW, roofHalfW, (y - s.beltHeight) / (yTop - s.beltHeight));
        // Toward the ends the height shrinks around the middle, but only to 35 %, while the width
        // below goes to zero.
        y = yMid + (y - yMid) * (0.35f + 0.65f * endScale);
        return {px * w * endScale, y, z};
    }
    // The angle on one side (+1 right, -1 left) where the surface at t stands at height y.
    float AngleAtHeight(float t, float y, int side) const {
        // Searched by bisection, which works because the height rises steadily from the underside
        // (-90°) to the top (+90°). Stopping just short of both keeps the cosine positive, so the
        // point stays on the right side. A height outside the section ends at the nearer limit.
        float lo = -Mathf::PI * 0.5f + 1e-4f, hi = Mathf::PI * 0.5f - 1e-4f;
        for (int i = 0; i < 40; ++i) {
            const float mid = (lo + hi) * 0.5f;
            if (Point(t, mid).y < y)
                lo = mid;
            else
                hi = mid;
        }
        const float a = (lo + hi) * 0.5f;
        // 180° - a has the same sine and the opposite cosine: 30° on the right becomes 150° on the
        // left at equal height.
        return side >= 0 ? a : Mathf::PI - a;
    }
};

}  // namespace

MeshPtr MeshGenerators::CarBody(const CarBodyShape& s) {
    Builder b;
    // Lower limits for both counts; with them, nz - 1 below cannot be zero either.
    const int nz = std::max(8, s.slices);
    const int m = std::max(8, s.ringVertices);
    const CarSurface surface(s);
    for (int i = 0; i < nz; ++i) {
        const float t = static_cast<float>(i) / (nz - 1);
        // One vertex more than m, because the first position is repeated at the end so that u can
        // reach 1. The up normals are placeholders that Finish recomputes.
        for (int j = 0; j <= m; ++j) {
            const float a = 2 * Mathf::PI * static_cast<float>(j) / m;
            b.Add(surface.Point(t, a), Vector3::up(), {static_cast<float>(j) / m, t});
        }
    }
    const int ring = m + 1;
    for (int i = 0; i + 1 < nz; ++i)
        for (int j = 0; j < m; ++j) {
            // a and c are neighbours around the ring; bb and d are the same two on the next ring
            // toward the nose.
            const int a = i * ring + j, c = a + 1, bb = a + ring, d = bb + 1;
            b.tris.insert(b.tris.end(), {a, c, bb, c, d, bb});
        }
    // Close the tail and nose with fans so the shell is watertight for the physics hull.
    for (int end = 0; end < 2; ++end) {
        const int i = end == 0 ? 0 : nz - 1;
        Vector3 centre = Vector3::zero();
        // Only m of the ring's m + 1 vertices are averaged, since the last repeats the first and
        // would pull the centre toward it.
        for (int j = 0; j < m; ++j) centre += b.v[static_cast<std::size_t>(i * ring + j)];
        centre = centre / static_cast<float>(m);
        const int c = b.Add(centre, Vector3::up(), {0.5f, end == 0 ? 0.0f : 1.0f});
        for (int j = 0; j < m; ++j) {
            const int p = i * ring + j, q = p + 1;
            // The tail faces -z and the nose +z, so their fans wind in opposite directions.
            if (end == 0)
                b.tris.insert(b.tris.end(), {c, q, p});
            else
                b.tris.insert(b.tris.end(), {c, p, q});
        }
    }
    auto mesh = b.Finish("CarBody", true);
    return mesh;
}

// Samples a rectangular patch of the car surface, cols along the length and rows across it. With a
// side given, the rows run between two heights; with side 0 they run between two angles in
// degrees.
MeshPtr MeshGenerators::CarPanel(const CarBodyShape& s, const CarPanelRegion& r) {
    Builder b;
    const CarSurface surface(s);
    const int cols = std::max(1, r.cols), rows = std::max(1, r.rows);
    const float halfL = s.length * 0.5f;
    for (int i = 0; i <= cols; ++i) {
        const float z = r.zFrom + (r.zTo - r.zFrom) * static_cast<float>(i) / cols;
        // The inverse of the z formula in Point: for a length of 4.5, z = 0.9 gives (0.9 + 2.25) /
        // 4.5 = 0.7. Clamping keeps the sample on the car when the region reaches past an end.
        const float t = Mathf::Clamp01((z + halfL) / s.length);
        for (int j = 0; j <= rows; ++j) {
            const float v = static_cast<float>(j) / rows;
            float a;
            if (r.side != 0) {
                // A band between two heights, held below the top line.
                const float yTo = std::min(r.yTo, surface.Top(z) - r.topMargin);
                // Where the top line drops too low, the band closes to zero height at yFrom
                // instead of turning upside down: with yFrom 0.5 and a limit of 0.4, all rows sit
                // at 0.5.
                const float y = r.yFrom + (std::max(yTo, r.yFrom) - r.yFrom) * v;
                a = surface.AngleAtHeight(t, y, r.side);
            } else {
                a = (r.aFrom + (r.aTo - r.aFrom) * v) * Mathf::Deg2Rad;
            }
            Vector3 p = surface.Point(t, a);
            // Lifted off the shell along the cross-section's outward direction.
            Vector3 out(p.x, p.y - surface.MidHeight(z), 0);
            // A point at the centre of the section has no outward direction, so it is not moved.
            if (out.sqrMagnitude() > 1e-8f)
                p += out.normalized() * r.offset;
            // Positions are relative to the pivot, which makes the pivot the mesh's origin and so
            // the point it turns about.
            b.Add(p - r.pivot, Vector3::up(), {v, static_cast<float>(i) / cols});
        }
    }
    const int ring = rows + 1;
    // Both faces, so a panel hanging open or lying on the road shows from either side.
    const bool outwardIsReversed = r.side < 0 || (r.side == 0 && r.aTo < r.aFrom);
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j) {
            const int a = i * ring + j, c = a + 1, bb = a + ring, d = bb + 1;
            if (outwardIsReversed)
                b.tris.insert(b.tris.end(), {a, bb, c, c, bb, d});
            else
                b.tris.insert(b.tris.end(), {a, c, bb, c, d, bb});
        }
    const int front = static_cast<int>(b.v.size());
    // The back layer needs its own vertices: sharing them would add opposite face normals that
    // cancel out. Add takes its arguments by value, so reading from v while it grows is fine.
    for (int k = 0; k < front; ++k) b.Add(b.v[static_cast<std::size_t>(k)], Vector3::up(), b.uv[static_cast<std::size_t>(k)]);
    const std::size_t frontTris = b.tris.size();
    // The limit was saved beforehand because the loop itself appends to tris. Exchanging the
    // second and third index turns each copy to face the other way.
    for (std::size_t k = 0; k < frontTris; k += 3)
        b.tris.insert(b.tris.end(), {b.tris[k] + front, b.tris[k + 2] + front, b.tris[k + 1] + front});
    return b.Finish("CarPanel", true);
}

// Two faces in the same plane with opposite normals, so the pane shows from both sides without
// having any thickness.
MeshPtr MeshGenerators::GlassPane(float width, float height) {
    Builder b;
    b.Face({0, 0, 0}, Vector3::back(), Vector3::up(), width * 0.5f, height * 0.5f, {1, 1});
    b.Face({0, 0, 0}, Vector3::forward(), Vector3::up(), width * 0.5f, height * 0.5f, {1, 1});
    return b.Finish("GlassPane");
}

MeshPtr MeshGenerators::Lamp(float radius, float depth, int segments) {
    Builder b;
    segments = std::max(3, segments);
    const Vector3 front(0, 0, depth * 0.5f), back(0, 0, -depth * 0.5f);
    // Front lens: slightly domed so the lit emission catches a highlight.
    const int c = b.Add(front + Vector3(0, 0, depth * 0.3f), Vector3::forward(), {0.5f, 0.5f});
    const int firstFront = static_cast<int>(b.v.size());
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * Mathf::PI * i / segments;
        b.Add(front + Vector3(std::cos(a) * radius, std::sin(a) * radius, 0), Vector3::forward(),
              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int i = 0; i < segments; ++i) b.tris.insert(b.tris.end(), {c, firstFront + i, firstFront + i + 1});
    // Rim.
    const int firstRim = static_cast<int>(b.v.size());
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * Mathf::PI * i / segments;
        const Vector3 d(std::cos(a), std::sin(a), 0);
        b.Add(back + d * radius, d, {static_cast<float>(i) / segments, 0});
        b.Add(front + d * radius, d, {static_cast<float>(i) / segments, 1});
    }
    for (int i = 0; i < segments; ++i) {
        // Back and front rim vertices alternate, b at even offsets and f at odd ones. They are
        // separate from the lens vertices, which keeps the edge between lens and rim hard.
        const int b0 = firstRim + 2 * i, f0 = b0 + 1, b1 = b0 + 2, f1 = b0 + 3;
        b.Quad(b0, b1, f1, f0);
    }
    // Recomputed because the forward normals given to the lens above take no account of its dome.
    return b.Finish("Lamp", true);
}

// A wedge with its base at y = 0, centred in x and z and rising toward +z.
MeshPtr MeshGenerators::Ramp(float width, float length, float height) {
    Builder b;
    const float hx = width * 0.5f, hz = length * 0.5f;
    // Perpendicular to the slope direction (0, height, length): length * height - height * length
    // = 0.
    const Vector3 slopeN = Vector3(0, length, -height).normalized();
    // The uvs are in world units, so the slope needs its true length: 8 long and 1.5 high gives
    // about 8.14, and the texture is not stretched.
    const float slopeLen = std::sqrt(length * length + height * height);
    // Slope: from the low front edge (z = -hz) up to the high back edge.
    {
        const int a = b.Add({-hx, 0, -hz}, slopeN, {0, 0});
        const int bb = b.Add({-hx, height, hz}, slopeN, {0, slopeLen});
        const int c = b.Add({hx, height, hz}, slopeN, {width, slopeLen});
        const int d = b.Add({hx, 0, -hz}, slopeN, {width, 0});
        b.Quad(a, bb, c, d);
    }
    // Back wall and bottom.
    b.Face({0, height * 0.5f, hz}, Vector3::forward(), Vector3::up(), hx, height * 0.5f, {width, height});
    b.Face({0, 0, 0}, Vector3::down(), Vector3::back(), hx, hz, {width, length});
    // Side triangles.
    for (int side = -1; side <= 1; side += 2) {
        const Vector3 n(static_cast<float>(side), 0, 0);
        const int p0 = b.Add({side * hx, 0, -hz}, n, {0, 0});
        const int p1 = b.Add({side * hx, 0, hz}, n, {length, 0});
        const int p2 = b.Add({side * hx, height, hz}, n, {length, height});
        // Seen from +x and from -x the same corners run in opposite directions, so one side swaps
        // its last two.
        if (side > 0)
            b.tris.insert(b.tris.end(), {p0, p2, p1});
        else
            b.tris.insert(b.tris.end(), {p0, p1, p2});
    }
    return b.Finish("Ramp");
}

MeshPtr MeshGenerators::Wall(float length, float height, float thickness) {
    Builder b;
    // Raising the centre by half the height puts the foot of the wall at y = 0. The uvs are per
    // unit of length, so long walls repeat the texture.
    BoxFaces(b, {0, height * 0.5f, 0}, {length, height, thickness}, 1.0f, true);
    return b.Finish("Wall");
}

MeshPtr MeshGenerators::Trunk(float bottomRadius, float topRadius, float height, int segments) {
    Builder b;
    segments = std::max(3, segments);
    // How far the normals tilt up because of the taper: radii 0.25 and 0.15 over a height of 3.5
    // give about 0.029. The lower bound prevents a division by zero for a flat trunk.
    const float slope = (bottomRadius - topRadius) / std::max(height, 1e-3f);
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * Mathf::PI * static_cast<float>(i) / segments;
        const Vector3 dir(std::cos(a), 0, std::sin(a));
        const Vector3 normal = (dir + Vector3(0, slope, 0)).normalized();
        const float u = static_cast<float>(i) / segments;
        b.Add(dir * bottomRadius, normal, {u, 0});
        b.Add(dir * topRadius + Vector3(0, height, 0), normal, {u, height});
    }
    for (int i = 0; i < segments; ++i) {
        // Bottom and top vertices alternate. Only the side is built; both ends stay open.
        const int b0 = 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        b.tris.insert(b.tris.end(), {b0, t0, t1, b0, t1, b1});
    }
    return b.Finish("Trunk");
}

MeshPtr MeshGenerators::Canopy(float radius, float height, int segments, float seed) {
    Builder b;
    // Twelve segments give 12 columns and 7 rings; the minimums keep a small count from flattening
    // the shape.
    const int around = std::max(6, segments);
    const int rings = std::max(4, segments / 2 + 1);
    // A few smooth lobes: low-order waves in azimuth and elevation, phased by the seed.
    auto lobe = [&](float az, float el) {
        // The amplitudes add up to 0.27, so the factor stays within 0.73 to 1.27 and the shell
        // cannot turn inside out. Whole multiples of az make the waves repeat after a full turn.
        return 1.0f + 0.13f * std::sin(3 * az + seed * 1.7f) * std::cos(2 * el + seed) +
               0.08f * std::sin(5 * az - seed * 2.3f + el * 3) + 0.06f * std::cos(2 * az + seed * 0.9f);
    };
    for (int r = 0; r <= rings; ++r) {
        const float el = Mathf::PI * (static_cast<float>(r) / rings - 0.5f);  // -90° … 90°
        for (int i = 0; i <= around; ++i) {
            const float az = 2 * Mathf::PI * static_cast<float>(i) / around;
            // The seam and the poles take the unperturbed radius so the shell stays closed.
            const bool pole = r == 0 || r == rings;
            // The last column is evaluated at azimuth 0, which gives it exactly the factor of the
            // first. At a pole all columns share one point, so a factor that varied with azimuth
            // would tear it open.
            const float k = pole ? 1.0f : lobe(i == around ? 0.0f : az, el);
            const Vector3 d(std::cos(el) * std::cos(az), std::sin(el), std::cos(el) * std::sin(az));
            // A flatter underside, the way a crown hangs over its trunk.
            const float y = d.y * height * 0.5f * (d.y < 0 ? 0.7f : 1.0f);
            b.Add({d.x * radius * k, y * k, d.z * radius * k}, d,
                  {static_cast<float>(i) / around, static_cast<float>(r) / rings});
        }
    }
    const int ring = around + 1;
    for (int r = 0; r < rings; ++r)
        for (int i = 0; i < around; ++i) {
            // a and c are neighbours on one ring, up and d the same columns one ring higher.
            const int a = r * ring + i, c = a + 1, up = a + ring, d = up + 1;
            b.tris.insert(b.tris.end(), {a, up, d, a, d, c});
        }
    return b.Finish("Canopy", true);
}

MeshPtr MeshGenerators::Frame(float width, float height, float bar, float depth) {
    Builder b;
    // width and height measure the opening. With 1 by 0.5 and a bar of 0.05, the outside is 1.1 by
    // 0.6.
    const float hw = width * 0.5f, hh = height * 0.5f;
    // Top and bottom bars span the full outer width; the sides fill between them.
    BoxFaces(b, {0, hh + bar * 0.5f, 0}, {width + 2 * bar, bar, depth}, 1.0f, false);
    BoxFaces(b, {0, -hh - bar * 0.5f, 0}, {width + 2 * bar, bar, depth}, 1.0f, false);
    BoxFaces(b, {-hw - bar * 0.5f, 0, 0}, {bar, height, depth}, 1.0f, false);
    BoxFaces(b, {hw + bar * 0.5f, 0, 0}, {bar, height, depth}, 1.0f, false);
    return b.Finish("Frame");
}

// gap is the distance between the centres, not the space between the boxes: 2 with boxes 0.2 wide
// leaves 1.8 free. Both boxes are part of one mesh.
MeshPtr MeshGenerators::BoxPair(Vector3 size, float gap) {
    Builder b;
    BoxFaces(b, {-gap * 0.5f, 0, 0}, size, 1.0f, false);
    BoxFaces(b, {gap * 0.5f, 0, 0}, size, 1.0f, false);
    return b.Finish("BoxPair");
}

bool MeshGenerators::CheckParameter(const std::string& key, double value, std::string& why) {
    // Counts decide how much is allocated, so they have a tight ceiling; places and angles (a panel's
    // pivot, its cut along the body) may be negative; every other parameter is a size.
    static const std::set<std::string> counts{"subdivisions", "slices", "ringVertices", "cols", "rows"};
    static const std::set<std::string> signedValues{"pivotX", "pivotY", "pivotZ", "zFrom", "zTo", "aFrom",
                                                    "aTo",    "yFrom",  "yTo",    "offset", "side", "seed",
                                                    "windscreenBase", "roofFront", "roofRear", "bootStart"};
    // The range for sizes, which also applies to a key that is in neither set.
    double lo = 0.0, hi = 1e4;
    if (key == "segments") {
        lo = 3;
        hi = 512;
    } else if (counts.count(key)) {
        // The upper limit matters most for grids: 512 subdivisions already make 513 x 513 = 263169
        // vertices.
        lo = 1;
        hi = 512;
    } else if (signedValues.count(key)) {
        lo = -1e4;
    }
    // isfinite turns away NaN and infinities. Fractions pass even for counts; ByName cuts them
    // off, so 7.9 becomes 7.
    if (std::isfinite(value) && value >= lo && value <= hi)
        return true;
    why = fmt::format("{} is outside the accepted {} … {}", value, lo, hi);
    return false;
}

// CheckParameter sees one value at a time, so the order of the stations has to be tested here.
// Parameters that are absent count with their defaults: changing only the length can fail if the
// default windscreen no longer fits behind the nose.
bool MeshGenerators::CheckCarShape(const std::map<std::string, float>& p, std::string& why) {
    const CarBodyShape d;
    const float halfL = Get(p, "length", d.length) * 0.5f;
    const float stations[] = {halfL, Get(p, "windscreenBase", d.windscreenBase), Get(p, "roofFront", d.roofFront),
                              Get(p, "roofRear", d.roofRear), Get(p, "bootStart", d.bootStart), -halfL};
    // Neighbours have to be more than 1e-3 apart, since CarSurface::Top divides by these
    // distances. The negated comparison also refuses NaN. With a length of 3, a windscreenBase of
    // 1.6 fails against the nose at 1.5.
    for (int i = 0; i + 1 < 6; ++i)
        if (!(stations[i] > stations[i + 1] + 1e-3f)) {
            why = fmt::format("the profile must run nose {} > windscreenBase {} > roofFront {} > roofRear {} > "
                              "bootStart {} > tail {}",
                              stations[0], stations[1], stations[2], stations[3], stations[4], stations[5]);
            return false;
        }
    return true;
}

MeshPtr MeshGenerators::ByName(const std::string& name, const std::map<std::string, float>& p) {
    if (name == "Box")
        return Box({Get(p, "x", 1), Get(p, "y", 1), Get(p, "z", 1)}, Get(p, "tile", 1));
    if (name == "Plane")
        return Plane(Get(p, "x", 10), Get(p, "z", 10), Get(p, "tilesX", 1), Get(p, "tilesZ", 1),
                     static_cast<int>(Get(p, "subdivisions", 1)));
    if (name == "Cylinder" || name == "Wheel")
        return Cylinder(Get(p, "radius", 0.34f), Get(p, "width", 0.24f),
                        static_cast<int>(Get(p, "segments", 32)));
    if (name == "CarBody" || name == "CarPanel") {
        // Starts from the shape's own defaults, each of which is passed to Get as its fallback.
        // CarBody and CarPanel read the same parameters, so a panel fits a body only if both are
        // given the same values.
        CarBodyShape s;
        s.length = Get(p, "length", s.length);
        s.width = Get(p, "width", s.width);
        s.roofHeight = Get(p, "roofHeight", s.roofHeight);
        s.hoodHeight = Get(p, "hoodHeight", s.hoodHeight);
        s.bootHeight = Get(p, "bootHeight", s.bootHeight);
        s.groundClearance = Get(p, "groundClearance", s.groundClearance);
        s.beltHeight = Get(p, "beltHeight", s.beltHeight);
        s.roofWidth = Get(p, "roofWidth", s.roofWidth);
        s.windscreenBase = Get(p, "windscreenBase", s.windscreenBase);
        s.roofFront = Get(p, "roofFront", s.roofFront);
        s.roofRear = Get(p, "roofRear", s.roofRear);
        s.bootStart = Get(p, "bootStart", s.bootStart);
        s.slices = static_cast<int>(Get(p, "slices", static_cast<float>(s.slices)));
        s.ringVertices = static_cast<int>(Get(p, "ringVertices", static_cast<float>(s.ringVertices)));
        if (name == "CarBody")
            return CarBody(s);
        CarPanelRegion r;
        r.zFrom = Get(p, "zFrom", r.zFrom);
        r.zTo = Get(p, "zTo", r.zTo);
        r.aFrom = Get(p, "aFrom", r.aFrom);
        r.aTo = Get(p, "aTo", r.aTo);
        // The cast drops fractions, so 0.5 becomes 0 and selects the cut by angles, which is also
        // the default.
        r.side = static_cast<int>(Get(p, "side", 0));
        r.yFrom = Get(p, "yFrom", r.yFrom);
        r.yTo = Get(p, "yTo", r.yTo);
        r.topMargin = Get(p, "topMargin", r.topMargin);
        r.cols = static_cast<int>(Get(p, "cols", static_cast<float>(r.cols)));
        r.rows = static_cast<int>(Get(p, "rows", static_cast<float>(r.rows)));
        r.offset = Get(p, "offset", r.offset);
        r.pivot = {Get(p, "pivotX", 0), Get(p, "pivotY", 0), Get(p, "pivotZ", 0)};
        return CarPanel(s, r);
    }
    if (name == "Glass")
        return GlassPane(Get(p, "width", 1.2f), Get(p, "height", 0.5f));
    if (name == "Lamp")
        return Lamp(Get(p, "radius", 0.08f), Get(p, "depth", 0.04f));
    if (name == "Ramp")
        return Ramp(Get(p, "width", 4), Get(p, "length", 8), Get(p, "height", 1.5f));
    if (name == "Wall")
        return Wall(Get(p, "length", 10), Get(p, "height", 2), Get(p, "thickness", 0.4f));
    if (name == "Trunk")
        return Trunk(Get(p, "bottomRadius", 0.25f), Get(p, "topRadius", 0.15f), Get(p, "height", 3.5f),
                     static_cast<int>(Get(p, "segments", 10)));
    if (name == "Canopy")
        return Canopy(Get(p, "radius", 2), Get(p, "height", 3.5f), static_cast<int>(Get(p, "segments", 12)),
                      Get(p, "seed", 0));
    if (name == "Frame")
        return Frame(Get(p, "width", 1), Get(p, "height", 0.5f), Get(p, "bar", 0.05f), Get(p, "depth", 0.03f));
    if (name == "BoxPair")
        return BoxPair({Get(p, "x", 0.2f), Get(p, "y", 0.12f), Get(p, "z", 0.1f)}, Get(p, "gap", 2));
    // An unknown name is not reported here; MeshAssets::Load turns the null into an error.
    return nullptr;
}

}  // namespace engine
