#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <btBulletCollisionCommon.h>

#include <cmath>

#include "engine/physics/BulletConvert.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshCollider)

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::SetMesh(std::span<const Vector3> vertices, std::span<const int> triangles) {
    handedOver_ = !vertices_.empty();
    vertices_.assign(vertices.begin(), vertices.end());
    triangles_.clear();
    triangles_.reserve(triangles.size());
    const int n = static_cast<int>(vertices_.size());
    // Triangles that point outside the vertex array are dropped rather than read out of bounds.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n)
            continue;
        triangles_.push_back(a);
        triangles_.push_back(b);
        triangles_.push_back(c);
    }
    MarkShapeDirty();
}

void MeshCollider::ClearMesh() {
    vertices_.clear();
    triangles_.clear();
    handedOver_ = false;
    MarkShapeDirty();
}

void MeshCollider::SetConvex(bool c) {
    if (c == convex_)
        return;
    convex_ = c;
    MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(Vector3 scale, bool onBody, Vector3& offset,
                                                           Quaternion& rotation) {
    offset = Vector3::zero();
    rotation = Quaternion::identity();
    if (vertices_.empty())
        return nullptr;
    if (onBody || convex_ || triangles_.empty()) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vector3& v : vertices_) hull->addPoint(ToBt(Vector3::Scale(v, scale)), false);
        hull->recalcLocalAabb();
        // Keep only the points on the hull: a dense car body would otherwise make every support
        // query walk thousands of vertices. Interior points never win a support query, so a mesh
        // handed over again (a dented car body, after every dent batch) keeps all of them when there
        // are only a few hundred: computing their hull would cost far more than it saves. The first
        // mesh is always reduced, so an undamaged car collides exactly as it always has.
        if (!handedOver_ || vertices_.size() > kHullPointsKeptWhole)
            hull->optimizeConvexHull();
        hull->setMargin(0.005f);
        return hull;
    }
    bulletVertices_.resize(vertices_.size() * 3);
    for (size_t i = 0; i < vertices_.size(); ++i) {
        Vector3 v = Vector3::Scale(vertices_[i], scale);
        bulletVertices_[i * 3] = v.x;
        bulletVertices_[i * 3 + 1] = v.y;
        bulletVertices_[i * 3 + 2] = v.z;
    }
    bulletIndices_ = triangles_;
    // The old shape (if any) is out of the world by now; its interface goes with it.
    meshInterface_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(bulletIndices_.size() / 3), bulletIndices_.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(vertices_.size()), bulletVertices_.data(), static_cast<int>(3 * sizeof(float)));
    return std::make_unique<btBvhTriangleMeshShape>(meshInterface_.get(), true);
}

float MeshCollider::Volume(Vector3 scale) const {
    if (vertices_.empty())
        return 0.0f;
    // Closed meshes: the signed volume of the tetrahedra to the origin. Open ones: their box.
    double v = 0.0;
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        Vector3 a = Vector3::Scale(vertices_[static_cast<size_t>(triangles_[i])], scale);
        Vector3 b = Vector3::Scale(vertices_[static_cast<size_t>(triangles_[i + 1])], scale);
        Vector3 c = Vector3::Scale(vertices_[static_cast<size_t>(triangles_[i + 2])], scale);
        v += Vector3::Dot(a, Vector3::Cross(b, c)) / 6.0;
    }
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (const Vector3& p : vertices_) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    Vector3 s = Vector3::Scale(hi - lo, scale);
    float box = std::fabs(s.x * s.y * s.z);
    float closed = static_cast<float>(std::fabs(v));
    return closed > 1e-6f && closed <= box * 1.001f ? closed : box;
}

}  // namespace engine
