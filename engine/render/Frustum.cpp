/*
 * Derives six clip planes from a view-projection matrix and tests boxes and points against them;
 * both tests stop at the first plane that rejects.
 */
#include "engine/render/Frustum.h"

#include <cmath>

namespace engine {

Frustum Frustum::FromMatrix(const Matrix4x4& m) {
    Frustum f;
    auto row = [&](int r, float out[4]) {
        for (int c = 0; c < 4; ++c) out[c] = m(r, c);
    };
    float r0[4], r1[4], r2[4], r3[4];
    row(0, r0);
    row(1, r1);
    row(2, r2);
    row(3, r3);
    const float* rows[3] = {r0, r1, r2};
    for (int i = 0; i < 3; ++i) {
        for (int s = 0; s < 2; ++s) {
            // GL keeps points with -w <= x <= w, so w + x and w - x must not be negative: row 3
            // plus or minus row i.
            const float sign = s == 0 ? 1.0f : -1.0f;
            Plane& p = f.planes[i * 2 + s];
            p.n = Vector3(r3[0] + sign * rows[i][0], r3[1] + sign * rows[i][1], r3[2] + sign * rows[i][2]);
            p.d = r3[3] + sign * rows[i][3];
            const float len = p.n.magnitude();
            if (len > 0) {
                p.n = p.n / len;
                p.d /= len;
            }
        }
    }
    return f;
}

bool Frustum::Intersects(const Bounds& b) const {
    const Vector3 c = b.center, e = b.extents();
    for (const Plane& p : planes) {
        // The box's reach along the normal: n = (1, 0, 0) with extents (2, 1, 1) gives 2, so only
        // a centre more than 2 behind the plane is rejected.
        const float r = std::fabs(p.n.x) * e.x + std::fabs(p.n.y) * e.y + std::fabs(p.n.z) * e.z;
        if (Vector3::Dot(p.n, c) + p.d < -r)
            return false;
    }
    return true;
}

bool Frustum::Contains(Vector3 q) const {
    for (const Plane& p : planes)
        if (Vector3::Dot(p.n, q) + p.d < 0)
            return false;
    return true;
}

}  // namespace engine
