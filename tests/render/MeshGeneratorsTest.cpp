/*
 * Runs the mesh generators and checks the meshes they return. One table of shapes drives the
 * general checks on array lengths, index range, size and face direction; the car body then gets
 * its own checks on density and profile. The last tests cover lookup by name and the limits on
 * parameters read from content. Each test builds its own meshes, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/render/MeshGenerators.h"

using namespace engine;

namespace {
struct Case {
    const char* name;
    // A callable rather than a finished mesh, so the shape is built inside the loop under its own
    // trace name.
    std::function<MeshPtr()> make;
    Vector3 size;  // expected bounds size
    bool closed;   // every face should point away from the centre
};

// Share of triangles whose face normal points away from the bounds centre.
float OutwardShare(const Mesh& m) {
    const auto& v = m.vertices();
    const auto t = m.triangles();
    int out = 0, total = 0;
    // Testing i + 2 rather than subtracting from the unsigned size keeps an empty list from
    // wrapping round.
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
        // Clockwise faces give an outward normal: a = (0,0,0), b = (0,1,0), c = (1,1,0) yields
        // (0,0,-1), towards a viewer at -z. The length is twice the triangle's area, so near-zero
        // means collapsed.
        const Vector3 n = Vector3::Cross(b - a, c - a);
        if (n.sqrMagnitude() < 1e-12f)
            continue;  // collapsed triangles at the body's tips
        ++total;
        // The small negative tolerance counts a face whose plane passes through the centre as
        // outward despite rounding.
        if (Vector3::Dot(n, (a + b + c) / 3.0f - m.bounds().center) > -1e-4f)
            ++out;
    }
    // With no usable triangle the share is 0, which fails the caller's check instead of dividing
    // by zero.
    return total ? static_cast<float>(out) / total : 0.0f;
}
}  // namespace

TEST(MeshGenerators, ShapesAreWellFormed) {
    const Case cases[] = {
        {"box",
         [] {
             return MeshGenerators::Box({2, 1, 3});
         },
         {2, 1, 3},
         true},
        {"plane", [] { return MeshGenerators::Plane(10, 4, 5, 2, 3); }, {10, 0, 4}, false},
        {"wheel", [] { return MeshGenerators::Cylinder(0.35f, 0.25f, 24); }, {0.25f, 0.7f, 0.7f}, true},
        {"car body", [] { return MeshGenerators::CarBody(); }, {0, 0, 4.2f}, true},
        {"lamp", [] { return MeshGenerators::Lamp(0.1f, 0.05f); }, {0.2f, 0.2f, 0}, false},
        {"ramp", [] { return MeshGenerators::Ramp(4, 8, 1.5f); }, {4, 1.5f, 8}, true},
        {"wall", [] { return MeshGenerators::Wall(10, 2, 0.4f); }, {10, 2, 0.4f}, true},
        {"glass", [] { return MeshGenerators::GlassPane(1.2f, 0.5f); }, {1.2f, 0.5f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPtr m = c.make();
        ASSERT_TRUE(m);
        ASSERT_GT(m->vertexCount(), 0);
        EXPECT_EQ(m->normals().size(), m->vertices().size());
        EXPECT_EQ(m->uv().size(), m->vertices().size());
        EXPECT_EQ(m->triangleIndexCount() % 3, 0);
        for (int i : m->triangles()) ASSERT_LT(i, m->vertexCount());
        // A zero in the expected size means the axis is not checked, not that it must be flat: the
        // car body row checks only its length of 4.2.
        for (int axis = 0; axis < 3; ++axis)
            if (c.size[axis] > 0) {
                EXPECT_NEAR(m->bounds().size[axis], c.size[axis], 1e-3f) << "axis " << axis;
            }
        if (c.closed) {
            // Not a full 1, because on a shape that is not convex a correct face can still look
            // towards the bounds centre.
            EXPECT_GT(OutwardShare(*m), 0.97f);
        }
    }
}

TEST(MeshGenerators, CarBodyIsDentableAndShaped) {
    MeshPtr m = MeshGenerators::CarBody();
    // Enough vertices that an impact moves a local patch, not the whole panel.
    EXPECT_GE(m->vertexCount(), 2000);
    EXPECT_LE(m->vertexCount(), 8000);
    // CarBody() was called without a shape, so the default one holds the expected dimensions.
    const CarBodyShape s;
    EXPECT_NEAR(m->bounds().max().y, s.roofHeight, 0.02f);
    EXPECT_NEAR(m->bounds().min().y, s.groundClearance, 0.02f);
    EXPECT_NEAR(m->bounds().size.x, s.width, 0.02f);
    // The cabin is higher than the hood and the boot: sample the top line.
    auto topAt = [&](float z) {
        // Looks at a slice 0.1 thick around z; a slice without vertices reads 0.
        float top = 0;
        for (const auto& v : m->vertices())
            if (std::fabs(v.z - z) < 0.05f)
                top = std::max(top, v.y);
        return top;
    };
    EXPECT_LT(topAt(1.4f), topAt(-0.4f) - 0.3f);   // hood below roof
    EXPECT_LT(topAt(-1.9f), topAt(-0.4f) - 0.3f);  // boot below roof
}

TEST(MeshGenerators, ByNameUsesParametersAndRejectsUnknown) {
    auto w = MeshGenerators::ByName("Wall", {{"length", 6}, {"height", 3}});
    ASSERT_TRUE(w);
    EXPECT_NEAR(w->bounds().size.x, 6, 1e-4f);
    // A top at 3 for a height of 3 means the wall stands on y = 0 instead of being centred on it.
    EXPECT_NEAR(w->bounds().max().y, 3, 1e-4f);
    EXPECT_TRUE(MeshGenerators::ByName("Wheel"));
    EXPECT_FALSE(MeshGenerators::ByName("Teapot"));
}

// A content file's generator parameters are bounded: "segments": 1e8 once allocated until the
// machine ran out of memory.
TEST(MeshGeneratorParameters, CountsAndSizesAreBounded) {
    struct Case {
        const char* key;
        double value;
        bool ok;
    };
    // The range depends on the key: -1 is refused for "x", while "pivotZ" and "aFrom" take
    // negative values. "segments" is bounded on both sides, with 2 too few and 1e8 too many.
    const Case cases[] = {{"segments", 32, true},        {"segments", 1e8, false}, {"segments", 2, false},
                          {"subdivisions", 512, true},   {"subdivisions", 1e6, false},
                          {"radius", 0.34, true},        {"radius", 1e20, false},  {"x", -1, false},
                          {"tile", std::numeric_limits<double>::infinity(), false},
                          {"slices", 1e8, false},        {"rows", 0, false},       {"cols", 64, true},
                          {"pivotZ", -1.52, true},       {"aFrom", -190, true},    {"zFrom", -1e20, false}};
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(engine::MeshGenerators::CheckParameter(c.key, c.value, why), c.ok) << c.key << " " << c.value;
        // The reason is filled in exactly when the value is refused.
        EXPECT_EQ(why.empty(), c.ok) << why;
    }
}
