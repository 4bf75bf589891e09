#include "src/damage/MeshDeformer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/PerlinNoise.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshGenerators.h"

namespace curbside {
namespace {

using engine::Vector3;

// The dent written the plain way: every vertex tested, noise sampled one at a time.
bool PlainDent(std::vector<Vector3>& verts, Vector3 point, float radius, Vector3 displacement,
               const DamageRules::CurveTable& curve, bool useNoise, int noiseSize) {
    const float sqrRadius = radius * radius;
    if (!(sqrRadius > 0.0f))
        return false;
    bool touched = false;
    for (Vector3& v : verts) {
        const float q = (v - point).sqrMagnitude();
        if (q >= sqrRadius)
            continue;
        touched = true;
        const float noise = useNoise ? engine::PerlinNoise::Sample(noiseSize * v.x, noiseSize * v.y) + 0.5f : 1.0f;
        v += displacement * (curve(q * (1.0f / sqrRadius)) * noise);
    }
    return touched;
}

struct Hit {
    Vector3 point;
    float radius;
    Vector3 displacement;
};

// A small car body (curved, with seams where vertices are doubled) dented batch after batch, with and
// without noise: the vertices, normals and bounds must be what the plain passes over the whole mesh
// give. The batches cover a hit inside, two in one batch, one that reaches nothing, one grazing the
// edge, a hit where vertices already moved, a batch without normals, and a restore from outside.
TEST(MeshDeformer, DentsNormalsAndBoundsAreThePlainPassesHitAfterHit) {
    engine::CarBodyShape shape;
    shape.slices = 20;
    shape.ringVertices = 12;
    const engine::MeshPtr body = engine::MeshGenerators::CarBody(shape);
    ASSERT_GT(body->vertexCount(), 3 * MeshDeformer::kBlock) << "several runs of vertices";
    DamageRules::CurveTable curve;
    curve.Fill(engine::AnimationCurve({{0, 1, 0, 0}, {0.4f, 0.7f, -1.5f, -1.5f}, {1, 0, -0.5f, -0.5f}}));

    struct Batch {
        std::vector<Hit> hits;
        bool normals = true;
        bool restoreFirst = false;
    };
    const std::vector<Batch> batches = {
        {{{{0, 0.7f, 2.1f}, 0.9f, {0, 0, -0.05f}}}},
        {{{{0, 1.45f, -0.3f}, 0.6f, {0, -0.04f, 0}}, {{0.9f, 0.6f, 0.5f}, 0.5f, {-0.03f, 0, 0.01f}}}},
        {{{{0, 10.0f, 0}, 1.0f, {0, -1, 0}}}},
        {{{{-0.9f, 0.5f, -2.1f}, 0.3f, {0.02f, 0, 0.02f}}}},
        {{{{0, 0.7f, 2.0f}, 0.8f, {0, 0.01f, -0.06f}}}},
        {{{{0.5f, 1.0f, 1.0f}, 0.7f, {0, -0.02f, 0}}}, false},
        {{{{0, 0.9f, 1.5f}, 0.5f, {0, -0.02f, -0.02f}}}},
        {{{{-0.5f, 1.2f, 0.2f}, 0.6f, {0.02f, -0.02f, 0}}}, true, true},
    };
    for (bool noise : {false, true}) {
        std::vector<Vector3> fast = body->vertices(), plain = fast;
        MeshDeformer deformer;
        deformer.Build(fast, body->triangles());
        engine::Mesh reference(*body);
        for (std::size_t b = 0; b < batches.size(); ++b) {
            const Batch& batch = batches[b];
            if (batch.restoreFirst) {
                fast = body->vertices();
                plain = fast;
                deformer.Invalidate();
            }
            for (const Hit& h : batch.hits)
                EXPECT_EQ(deformer.Deform(fast, h.point, h.radius, h.displacement, curve, noise, 10),
                          PlainDent(plain, h.point, h.radius, h.displacement, curve, noise, 10))
                    << "batch " << b;
            deformer.Finish(fast, batch.normals);
            if (!batch.normals)
                continue;
            reference.SetVertices(plain);
            reference.RecalculateNormals();
            reference.RecalculateBounds();
            for (std::size_t i = 0; i < fast.size(); ++i) {
                ASSERT_NEAR((fast[i] - plain[i]).magnitude(), 0.0f, 1e-6f) << "noise " << noise << " batch " << b << " vertex " << i;
                ASSERT_NEAR((deformer.normals()[i] - reference.normals()[i]).magnitude(), 0.0f, 1e-5f)
                    << "noise " << noise << " batch " << b << " normal " << i;
            }
            EXPECT_NEAR((deformer.bounds().min() - reference.bounds().min()).magnitude(), 0.0f, 1e-6f) << b;
            EXPECT_NEAR((deformer.bounds().max() - reference.bounds().max()).magnitude(), 0.0f, 1e-6f) << b;
        }
        EXPECT_NE(fast, body->vertices()) << "the batches dented something";
    }
}

// A run of vertices the hit cannot reach by its box is skipped; one it can is worked vertex by vertex,
// so a vertex just inside the radius at the far corner of a box moves, one just outside does not.
TEST(MeshDeformer, RunBoxesNeverHideAVertexInReach) {
    std::vector<Vector3> verts;
    for (int i = 0; i < 3 * MeshDeformer::kBlock; ++i) verts.push_back({static_cast<float>(i) * 0.01f, 0, 0});
    DamageRules::CurveTable curve;
    curve.Fill(engine::AnimationCurve::Linear(0, 1, 1, 0.5f));
    for (float x : {-0.1f, 0.635f, 0.64f, 1.0f, 2.0f, 2.015f}) {
        for (float r : {0.004f, 0.05f, 0.5f}) {
            std::vector<Vector3> fast = verts, plain = verts;
            MeshDeformer d;
            d.Build(fast, {});
            const Vector3 p{x, 0.001f, 0}, disp{0, 1, 0};
            EXPECT_EQ(d.Deform(fast, p, r, disp, curve, false, 10), PlainDent(plain, p, r, disp, curve, false, 10))
                << x << " r " << r;
            EXPECT_EQ(fast, plain) << x << " r " << r;
            d.Finish(fast, true);
            for (const Vector3& n : d.normals()) EXPECT_EQ(n.y, 1.0f) << "no faces: up";
        }
    }
}

// A vertex that is not a number (a body already broken by bad data) stays as it is and moves nothing
// else out of step: the dent around it is the plain one, and the normals and box still come out.
TEST(MeshDeformer, AVertexThatIsNotANumberIsLeftAlone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Vector3> verts;
    for (int i = 0; i < 10; ++i) verts.push_back({static_cast<float>(i) * 0.1f, 0, 0});
    verts[3] = {nan, 0, 0};
    DamageRules::CurveTable curve;
    curve.Fill(engine::AnimationCurve::Linear(0, 1, 1, 0.5f));
    MeshDeformer d;
    const std::vector<int> triangles = {0, 1, 2, 2, 4, 5};
    d.Build(verts, triangles);
    std::vector<Vector3> fast = verts;
    EXPECT_TRUE(d.Deform(fast, {0.45f, 0, 0}, 2.0f, {0, 1, 0}, curve, true, 10));
    d.Finish(fast, true);
    EXPECT_TRUE(std::isnan(fast[3].x));
    EXPECT_EQ(fast[3].y, 0.0f);
    for (int i : {0, 1, 2, 4, 5, 6, 7, 8, 9}) {
        std::vector<Vector3> plain = {verts[static_cast<std::size_t>(i)]};
        PlainDent(plain, {0.45f, 0, 0}, 2.0f, {0, 1, 0}, curve, true, 10);
        EXPECT_EQ(fast[static_cast<std::size_t>(i)].y, plain[0].y) << i;
    }
    for (const Vector3& n : d.normals()) EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
}

}  // namespace
}  // namespace curbside
