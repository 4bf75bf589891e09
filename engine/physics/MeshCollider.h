#pragma once
#include <span>
#include <vector>

#include "engine/physics/Collider.h"

class btTriangleIndexVertexArray;

namespace engine {

// A collider from a triangle mesh (local vertex positions and index triples). Static, it is the
// exact triangle mesh; on a body (or with `convex` set) it is the convex hull of the vertices.
// Setting the mesh again rebuilds the shape, which is how deformed car bodies stay in step with
// their render mesh. The game hands over the render mesh's arrays; the physics module keeps its
// own copy.
class MeshCollider : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;

    void SetMesh(std::span<const Vector3> vertices, std::span<const int> triangles);
    void ClearMesh();
    bool hasMesh() const { return !vertices_.empty(); }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }

    // Up to this many vertices a convex shape from a mesh handed over again keeps every one of them
    // instead of computing their hull.
    static constexpr std::size_t kHullPointsKeptWhole = 512;

    bool convex() const { return convex_; }
    void SetConvex(bool c);

    // The mesh itself is handed over by code (SetMesh); files only choose the convex flag.
    void Fields(FieldVisitor& v) {
        Collider::Fields(v);
        v("convex", convex_);
    }

    std::unique_ptr<btCollisionShape> BuildShape(Vector3 lossyScale, bool onBody, Vector3& localOffset,
                                                 Quaternion& localRotation) override;
    float Volume(Vector3 lossyScale) const override;

private:
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    bool convex_ = false;
    bool handedOver_ = false;  // the mesh replaced an earlier one
    // Scaled copies Bullet's triangle mesh points into; they must outlive the shape.
    std::vector<float> bulletVertices_;
    std::vector<int> bulletIndices_;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface_;
};

}  // namespace engine
