#include <gtest/gtest.h>

#include "engine/render/Mesh.h"

using namespace engine;

namespace {
MeshPtr Quad() {
    auto m = std::make_shared<Mesh>("quad");
    m->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    m->SetTriangles({0, 1, 2, 0, 2, 3});
    return m;
}
}  // namespace

TEST(Mesh, EditedVerticesNeedExplicitRecalculation) {
    auto m = Quad();
    m->RecalculateBounds();
    EXPECT_EQ(m->bounds().center, Vector3(0.5f, 0.5f, 0));
    EXPECT_EQ(m->bounds().size, Vector3(1, 1, 0));

    const auto before = m->version();
    auto v = m->vertices();
    v[2] = {3, 2, -1};
    m->SetVertices(v);
    EXPECT_GT(m->version(), before) << "an edit must mark the GPU copy stale";
    // Bounds stay as they were until asked: the damage code recomputes them once per batch.
    EXPECT_EQ(m->bounds().size, Vector3(1, 1, 0));
    m->RecalculateBounds();
    EXPECT_EQ(m->bounds().min(), Vector3(0, 0, -1));
    EXPECT_EQ(m->bounds().max(), Vector3(3, 2, 0));
}

TEST(Mesh, NormalsPointOutOfClockwiseFaces) {
    // Seen from -z (a camera looking along +z), the quad runs clockwise: its front faces -z.
    auto m = Quad();
    m->RecalculateNormals();
    ASSERT_EQ(m->normals().size(), 4u);
    for (const auto& n : m->normals()) EXPECT_EQ(n, Vector3(0, 0, -1));

    // An unused vertex gets a valid normal rather than a zero vector.
    auto v = m->vertices();
    v.push_back({5, 5, 5});
    m->SetVertices(v);
    m->RecalculateNormals();
    EXPECT_NEAR(m->normals().back().magnitude(), 1.0f, 1e-6f);
}

TEST(Mesh, RejectsBrokenArrays) {
    auto m = Quad();
    const auto tris = m->GetTriangles(0);
    EXPECT_FALSE(m->SetTriangles({0, 1, 7}));  // no vertex 7
    EXPECT_FALSE(m->SetTriangles({0, 1}));     // not whole triangles
    EXPECT_FALSE(m->SetTriangles({0, -1, 2}));
    EXPECT_EQ(m->GetTriangles(0), tris);
    EXPECT_FALSE(m->SetNormals({{0, 0, 1}}));  // count mismatch
    EXPECT_FALSE(m->SetUVs({{0, 0}}));
    EXPECT_TRUE(m->GetTriangles(5).empty());  // sub-mesh out of range reads empty

    // Shrinking the vertex array drops what no longer fits instead of leaving dangling indices.
    m->RecalculateNormals();
    m->SetVertices({{0, 0, 0}, {0, 1, 0}});
    EXPECT_TRUE(m->normals().empty());
    EXPECT_TRUE(m->GetTriangles(0).empty());
}

TEST(Mesh, SubMeshesAndCopies) {
    auto m = Quad();
    ASSERT_TRUE(m->SetTriangles({0, 2, 3}, 1));
    ASSERT_TRUE(m->SetTriangles({0, 1, 2}, 0));
    EXPECT_EQ(m->subMeshCount(), 2);
    EXPECT_EQ(m->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3}));

    Mesh copy(*m);
    EXPECT_NE(copy.id(), m->id());
    auto v = copy.vertices();
    v[0] = {9, 9, 9};
    copy.SetVertices(v);
    EXPECT_EQ(m->vertices()[0], Vector3(0, 0, 0)) << "a copy must not share vertex storage";
    EXPECT_EQ(copy.GetTriangles(1), m->GetTriangles(1));
}
