#include <vector>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/TerrainCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

using MeshColliderTest = PhysicsTest;

// A flat n×n grid of quads over [-size/2, size/2]² at y = 0.
void Grid(int n, float size, std::vector<Vector3>& v, std::vector<int>& t) {
    v.clear();
    t.clear();
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            v.push_back(
                {size * (static_cast<float>(x) / n - 0.5f), 0, size * (static_cast<float>(z) / n - 0.5f)});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            int i = z * (n + 1) + x;
            t.insert(t.end(), {i, i + n + 1, i + 1, i + 1, i + n + 1, i + n + 2});
        }
}

void CubeMesh(float half, std::vector<Vector3>& v, std::vector<int>& t) {
    v.clear();
    for (int i = 0; i < 8; ++i)
        v.push_back({(i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half});
    t = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
         2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
}

TEST_F(MeshColliderTest, StaticMeshFollowsAReassignedDeformedMesh) {
    std::vector<Vector3> v;
    std::vector<int> t;
    Grid(10, 10.0f, v, t);
    GameObject* g = GameObject::Create("Body");
    auto* mesh = g->AddComponent<MeshCollider>();
    mesh->SetMesh(v, t);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.2f, 5, 0.2f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    EXPECT_EQ(hit.collider(), mesh);

    // Dent the middle by 0.5 m and hand the mesh over again.
    for (Vector3& p : v)
        if (std::fabs(p.x) < 1.5f && std::fabs(p.z) < 1.5f)
            p.y = -0.5f;
    mesh->SetMesh(v, t);
    ASSERT_TRUE(Physics::Raycast({0.2f, 5, 0.2f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, -0.5f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast({4.2f, 5, 4.2f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);

    // Scale follows the transform.
    g->transform()->SetLocalScale({1, 2, 1});
    ASSERT_TRUE(Physics::Raycast({0.2f, 5, 0.2f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, -1.0f, 1e-4f);

    mesh->ClearMesh();
    EXPECT_FALSE(Physics::Raycast({0.2f, 5, 0.2f}, {0, -1, 0}, hit));
}

TEST_F(MeshColliderTest, MeshOnABodyIsItsConvexHullAndRebuildsWhenReassigned) {
    Ground(0.0f);
    std::vector<Vector3> v;
    std::vector<int> t;
    CubeMesh(0.5f, v, t);
    GameObject* g = GameObject::Create("Car");
    g->transform()->SetPosition({0, 2, 0});
    auto* mesh = g->AddComponent<MeshCollider>();
    mesh->SetMesh(v, t);
    Rigidbody* rb = g->AddComponent<Rigidbody>();
    Step(100);
    EXPECT_NEAR(rb->position().y, 0.5f, 0.03f);
    // Crushed flat to half height: it settles lower.
    for (Vector3& p : v) p.y *= 0.5f;
    mesh->SetMesh(v, t);
    rb->WakeUp();
    Step(100);
    EXPECT_NEAR(rb->position().y, 0.25f, 0.03f);
}

// The points of a cube's surface on an n × n grid per face, corners and edges repeated per face as a
// render mesh repeats them at its seams.
std::vector<Vector3> CubeSurface(int n, float half) {
    std::vector<Vector3> v;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-half, half})
            for (int i = 0; i <= n; ++i)
                for (int j = 0; j <= n; ++j) {
                    float a = half * (2.0f * static_cast<float>(i) / static_cast<float>(n) - 1.0f);
                    float b = half * (2.0f * static_cast<float>(j) / static_cast<float>(n) - 1.0f);
                    float p[3];
                    p[axis] = side;
                    p[(axis + 1) % 3] = a;
                    p[(axis + 2) % 3] = b;
                    v.push_back({p[0], p[1], p[2]});
                }
    return v;
}

// A body's hull is handed over again after every dent batch. Small point sets keep every point and
// dense ones keep only the hull: either way rays must meet the latest shape, batch after batch, and
// the start shape again once it is handed back.
TEST_F(MeshColliderTest, ABodyHullFollowsEveryHandOverSmallOrDense) {
    float x = 0.0f;
    for (int n : {4, 13}) {
        x += 10.0f;  // each case apart from the last
        const std::vector<Vector3> start = CubeSurface(n, 0.5f);
        SCOPED_TRACE(::testing::Message() << start.size() << " points");
        GameObject* g = GameObject::Create("Car");
        g->transform()->SetPosition({x, 2, 0});
        auto* mesh = g->AddComponent<MeshCollider>();
        mesh->SetMesh(start, {});
        g->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto top = [&] {
            RaycastHit hit;
            EXPECT_TRUE(Physics::Raycast({x + 0.1f, 5, 0.1f}, {0, -1, 0}, hit));
            EXPECT_EQ(hit.collider(), mesh);
            return hit.point.y;
        };
        auto front = [&] {
            RaycastHit hit;
            EXPECT_TRUE(Physics::Raycast({x + 0.1f, 2.1f, 5}, {0, 0, -1}, hit));
            return hit.point.z;
        };
        Step();
        EXPECT_NEAR(top(), 2.5f, 0.02f);
        EXPECT_NEAR(front(), 0.5f, 0.02f);
        // Three batches, each pushing the front face in and the roof down a little further.
        std::vector<Vector3> v = start;
        for (int batch = 1; batch <= 3; ++batch) {
            for (Vector3& p : v) {
                if (p.z > 0.2f)
                    p.z -= 0.1f;
                if (p.y > 0.2f)
                    p.y -= 0.05f;
            }
            mesh->SetMesh(v, {});
            Step();
            EXPECT_NEAR(front(), 0.5f - 0.1f * static_cast<float>(batch), 0.02f) << "batch " << batch;
            EXPECT_NEAR(top(), 2.5f - 0.05f * static_cast<float>(batch), 0.02f) << "batch " << batch;
        }
        // A restore hands the start shape back: the hull grows out again.
        mesh->SetMesh(start, {});
        Step();
        EXPECT_NEAR(front(), 0.5f, 0.02f);
        EXPECT_NEAR(top(), 2.5f, 0.02f);
    }
}

TEST_F(MeshColliderTest, InvalidTrianglesAreDropped) {
    std::vector<Vector3> v = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    std::vector<int> t = {0, 2, 1, 0, 7, 1, -1, 0, 1};
    GameObject* g = GameObject::Create("Bad");
    auto* mesh = g->AddComponent<MeshCollider>();
    mesh->SetMesh(v, t);
    EXPECT_EQ(mesh->triangles().size(), 3u);
}

TEST_F(MeshColliderTest, TerrainHeightFieldMatchesItsSamples) {
    const int res = 17;
    std::vector<float> h(res * res);
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x)
            h[static_cast<size_t>(z * res + x)] = static_cast<float>(x) / (res - 1);  // ramp along x
    GameObject* g = GameObject::Create("Terrain");
    g->transform()->SetPosition({-50, -5, -50});
    auto* terrain = g->AddComponent<TerrainCollider>();
    terrain->SetHeights(res, h, {100, 10, 100});
    for (float x : {-40.0f, 0.0f, 25.0f}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({x, 50, 3}, {0, -1, 0}, hit)) << x;
        float expected = -5.0f + terrain->SampleHeight(x + 50.0f, 53.0f);
        EXPECT_NEAR(hit.point.y, expected, 1e-3f) << x;
        EXPECT_NEAR(expected, -5.0f + (x + 50.0f) / 10.0f, 1e-3f);
    }
}

}  // namespace
}  // namespace engine::testing
