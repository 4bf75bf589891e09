// Rays cast together (a vehicle's suspension casts) give exactly what each cast alone gives.
#include <cstring>
#include <vector>

#include "engine/physics/MeshCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

bool SameBits(Vector3 a, Vector3 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A yard with what a wheel's cast can meet: two ground slabs whose top faces lie in one plane where
// they overlap (a tie only the order of the walk decides), a triangle-mesh ramp, a resting crate, the
// car's own body (ignored), a trigger (ignored), a box on a layer the mask leaves out, and a heap of
// small blocks in one corner, more than one walk collects at once; and a bumpy triangle-mesh
// field, whose rays land on shared edges and corners (ties only the order of the triangles decides).
class RaycastNearbyTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        Ground(0.0f, 0);
        GameObject* second = GameObject::Create("Second slab");
        second->transform()->SetPosition({10, -0.5f, 0});
        second->AddComponent<BoxCollider>()->SetSize({12, 1, 12});

        GameObject* ramp = GameObject::Create("Ramp");
        ramp->transform()->SetPosition({-6, 0, 4});
        const Vector3 vertices[] = {{-2, 0, -2}, {2, 0, -2}, {2, 1, 2}, {-2, 1, 2}};
        const int triangles[] = {0, 2, 1, 0, 3, 2};
        ramp->AddComponent<MeshCollider>()->SetMesh(vertices, triangles);

        // The field: 12 × 8 cells of 1 m, two triangles each, heights from a few bumps.
        GameObject* field = GameObject::Create("Field");
        field->transform()->SetPosition({20, 0, -4});
        std::vector<Vector3> corners;
        std::vector<int> cells;
        for (int z = 0; z <= 8; ++z)
            for (int x = 0; x <= 12; ++x)
                corners.push_back({float(x), 0.1f * float((x * 7 + z * 3) % 5) - 0.2f, float(z)});
        for (int z = 0; z < 8; ++z)
            for (int x = 0; x < 12; ++x) {
                const int a = z * 13 + x, b = a + 1, c = a + 13, d = c + 1;
                cells.insert(cells.end(), {a, c, b, b, c, d});
            }
        field->AddComponent<MeshCollider>()->SetMesh(corners, cells);

        crate = Box({3, 0.5f, -3});
        car = Box({0, 1.0f, 0}, {1.8f, 0.6f, 4.0f}, 1200.0f);
        car->SetIsKinematic(true);
        GameObject* zone = GameObject::Create("Zone");
        zone->transform()->SetPosition({0, 0.3f, 2});
        auto* trigger = zone->AddComponent<BoxCollider>();
        trigger->SetIsTrigger(true);
        trigger->SetSize({3, 0.5f, 3});
        Box({-3, 0.2f, -3}, {1, 0.4f, 1}, 1.0f, 12)->SetIsKinematic(true);
        for (int i = 0; i < 144; ++i) {
            Rigidbody* block =
                Box({-15.0f + 0.25f * float(i % 12), 0.1f, -15.0f + 0.25f * float(i / 12)}, {0.15f, 0.2f, 0.15f});
            block->SetIsKinematic(true);
        }
        Step();
    }
    Rigidbody* crate = nullptr;
    Rigidbody* car = nullptr;
};

TEST_F(RaycastNearbyTest, EveryRayHitsWhatItsOwnCastHits) {
    std::vector<PhysicsWorld::NearbyRay> rays;
    const uint32_t mask = ~(1u << 12);
    // A wheel's casts over every spot of the yard: down, leaning, too short, a zero direction, and
    // over the heap of blocks.
    for (float x = -15.0f; x <= 13.0f; x += 1.75f)
        for (float z = -15.0f; z <= 6.0f; z += 1.5f) {
            rays.push_back({{x, 0.9f, z}, {0, -1, 0}, 1.2f, mask});
            rays.push_back({{x + 0.3f, 1.5f, z}, {0.2f, -1, 0.1f}, 2.0f, mask});
        }
    // Over the field: straight down onto its corners and edges, and leaning across them.
    for (float x = 20.0f; x <= 32.0f; x += 0.5f)
        for (float z = -4.0f; z <= 4.0f; z += 0.5f) {
            rays.push_back({{x, 0.6f, z}, {0, -1, 0}, 1.2f, mask});
            rays.push_back({{x + 0.25f, 0.8f, z - 0.25f}, {-0.25f, -1, 0.25f}, 1.6f, mask});
        }
    rays.push_back({{10.0f, 0.5f, 0.0f}, {0, -1, 0}, 0.3f, mask});
    rays.push_back({{0.0f, 0.5f, 0.0f}, {0, 0, 0}, 1.0f, mask});
    rays.push_back({{-3.0f, 1.0f, -3.0f}, {0, -1, 0}, 2.0f, ~0u});  // the masked box when asked for

    std::vector<RaycastHit> alone(rays.size()), together(rays.size());
    std::vector<bool> gotAlone(rays.size());
    for (size_t i = 0; i < rays.size(); ++i) {
        const auto& r = rays[i];
        gotAlone[i] = world().Raycast(r.origin, r.direction, alone[i], r.maxDistance, r.layerMask,
                                      QueryTriggerInteraction::Ignore, car);
    }
    int hits = 0, crateHits = 0, blockHits = 0, fieldHits = 0;
    // In runs of 4 (a car), 16 and all at once.
    for (size_t run : {size_t(4), size_t(16), rays.size()}) {
        bool got[16];
        for (size_t first = 0; first < rays.size(); first += run) {
            const size_t n = std::min(run, rays.size() - first);
            std::vector<bool> gotTogether(n);
            for (size_t k = 0; k < n; k += 16) {
                const size_t m = std::min(n - k, size_t(16));
                world().RaycastNearby(std::span(rays).subspan(first + k, m),
                                      std::span(together).subspan(first + k, m), std::span(got, m),
                                      QueryTriggerInteraction::Ignore, car);
                for (size_t j = 0; j < m; ++j) gotTogether[k + j] = got[j];
            }
            for (size_t j = 0; j < n; ++j) {
                const size_t i = first + j;
                ASSERT_EQ(gotTogether[j], gotAlone[i]) << "ray " << i << " in runs of " << run;
                if (!gotAlone[i])
                    continue;
                const RaycastHit &a = alone[i], &b = together[i];
                EXPECT_TRUE(SameBits(a.point, b.point) && SameBits(a.normal, b.normal)) << "ray " << i;
                EXPECT_EQ(a.distance, b.distance) << "ray " << i;
                EXPECT_EQ(a.collider(), b.collider()) << "ray " << i;
                EXPECT_EQ(a.rigidbody(), b.rigidbody()) << "ray " << i;
                if (run == 4) {
                    ++hits;
                    crateHits += a.rigidbody() == crate;
                    blockHits += a.rigidbody() && a.rigidbody() != crate && a.point.y > 0.15f;
                    fieldHits += a.point.x >= 20.0f && !a.rigidbody();
                    EXPECT_NE(a.rigidbody(), car);
                }
            }
        }
    }
    // The yard was met in all its parts.
    EXPECT_GT(hits, 200);
    EXPECT_GT(crateHits, 0);
    EXPECT_GT(blockHits, 0);
    EXPECT_GT(fieldHits, 600);
}

}  // namespace
}  // namespace engine::testing
