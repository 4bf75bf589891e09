#pragma once
#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"

namespace engine {

// The six planes of a view-projection matrix (GL clip space), normals pointing inwards.
struct Frustum {
    struct Plane {
        Vector3 n;
        float d = 0;
    };
    Plane planes[6];

    static Frustum FromMatrix(const Matrix4x4& viewProjection);
    // Conservative box test: false only when the box lies wholly outside one plane.
    bool Intersects(const Bounds& b) const;
    bool Contains(Vector3 p) const;
};

}  // namespace engine
