/*
 * Builds a small stack of colliders and casts rays straight down through it, checking which
 * surface is met, at what distance and under which layer and trigger rules. The fixture makes the
 * scene afresh for each of its tests, and none of them steps the world before casting, so the
 * queries must see newly created colliders by themselves. A separate test without the fixture
 * repeats short casts over a very large slab, running its own engine against the shared world.
 */
#include <array>

#include "engine/physics/Physics.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

class RaycastTest : public PhysicsTest {
protected:
    // From the top down, a ray from y = 10 meets the trigger (2.5 to 3.5), the crate (0 to 1) and
    // the ground (top at 0). The expected heights and counts in the tests below come from this
    // stack.
    void SetUp() override {
        PhysicsTest::SetUp();
        ground = Ground(0.0f, 0)->GetComponent<BoxCollider>();
        crate = Box({0, 0.5f, 0}, {1, 1, 1}, 1.0f, 8);
        crate->SetIsKinematic(true);
        GameObject* zone = GameObject::Create("Zone");
        zone->SetLayer(9);
        zone->transform()->SetPosition({0, 3, 0});
        trigger = zone->AddComponent<BoxCollider>();
        trigger->SetIsTrigger(true);
    }
    BoxCollider* ground = nullptr;
    Rigidbody* crate = nullptr;
    BoxCollider* trigger = nullptr;
};

TEST_F(RaycastTest, NearestHitRespectsLayerMaskAndTriggerRule) {
    struct Case {
        const char* name;
        uint32_t mask;
        QueryTriggerInteraction triggers;
        float expectedY;  // of the hit point
        int expectedLayer;
    };
    // The UseGlobal row needs queriesHitTriggers to be on, so it must run before the setting is
    // turned off after the loop.
    const Case cases[] = {
        {"everything, triggers count", ~0u, QueryTriggerInteraction::Collide, 3.5f, 9},
        {"everything, triggers ignored", ~0u, QueryTriggerInteraction::Ignore, 1.0f, 8},
        {"default mode follows the setting (on)", ~0u, QueryTriggerInteraction::UseGlobal, 3.5f, 9},
        {"ground only", 1u << 0, QueryTriggerInteraction::Collide, 0.0f, 0},
        {"crate only", 1u << 8, QueryTriggerInteraction::Collide, 1.0f, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        // Not unit length on purpose: the direction is normalised for the caller.
        ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -5, 0}, hit, 100.0f, c.mask, c.triggers));
        EXPECT_NEAR(hit.point.y, c.expectedY, 1e-3f);
        // Distance is in world units, not multiples of the direction passed in: the trigger's top
        // is 6.5 away, not 6.5 / 5 = 1.3.
        EXPECT_NEAR(hit.distance, 10.0f - c.expectedY, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
        ASSERT_NE(hit.collider(), nullptr);
        EXPECT_EQ(hit.collider()->gameObject()->layer(), c.expectedLayer);
        EXPECT_EQ(hit.rigidbody(), c.expectedLayer == 8 ? crate : nullptr);
    }
    // With the setting off, a cast with default arguments passes the trigger at 3.5 and stops at
    // the crate.
    world().settings().queriesHitTriggers = false;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider()->gameObject()->layer(), 8);
}

TEST_F(RaycastTest, MissesAndDegenerateRays) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, 1, 0}, hit));         // pointing away
    // A length of 5 ends at y = 5, while the highest surface is 6.5 away.
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 5.0f));  // too short
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, 0, 0}, hit));         // no direction
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100.0f, 1u << 20));
}

TEST_F(RaycastTest, NonAllocFillsTheBufferUpToItsSizeAndCanSkipABody) {
    std::array<RaycastHit, 8> big;
    int n =
        Physics::RaycastNonAlloc({0, 10, 0}, {0, -1, 0}, big, 100.0f, ~0u, QueryTriggerInteraction::Collide);
    EXPECT_EQ(n, 3);
    // Flags are gathered over all hits because the test does not rely on their order in the
    // buffer.
    bool sawGround = false, sawCrate = false, sawTrigger = false;
    for (int i = 0; i < n; ++i) {
        sawGround |= big[static_cast<size_t>(i)].collider() == ground;
        sawCrate |= big[static_cast<size_t>(i)].rigidbody() == crate;
        sawTrigger |= big[static_cast<size_t>(i)].collider() == trigger;
    }
    EXPECT_TRUE(sawGround && sawCrate && sawTrigger);

    std::array<RaycastHit, 2> small;
    // Three colliders lie on the ray, but the count stops at the buffer's size; which two are kept
    // is not checked.
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 10, 0}, {0, -1, 0}, small, 100.0f), 2);
    EXPECT_EQ(
        Physics::RaycastNonAlloc({0, 10, 0}, {0, -1, 0}, big, 100.0f, ~0u, QueryTriggerInteraction::Ignore),
        2);

    // A wheel's ray passes through its own car.
    RaycastHit hit;
    // The ray starts between trigger and crate. Without the last argument it would stop at the
    // crate's top, 1 below.
    ASSERT_TRUE(
        world().Raycast({0, 2, 0}, {0, -1, 0}, hit, 10.0f, ~0u, QueryTriggerInteraction::Ignore, crate));
    EXPECT_EQ(hit.collider(), ground);
}

// A single ground slab the size of a whole level: a short downward cast (a wheel's suspension
// cast) must find the top face at the right distance wherever it starts on the slab, or the wheels
// lose the ground every few steps.
TEST(BigGroundRaycastTest, ShortCastsFindTheTopFaceAcrossTheWholeSlab) {
    auto engine = std::make_unique<Engine>(EngineOptions{.headless = true});
    PhysicsWorld& world = PhysicsWorld::Instance();
    world.ResetSettings();
    for (const float thickness : {1.0f, 20.0f}) {
        GameObject* g = GameObject::Create("BigGround");
        // Half the thickness down puts the top face at y = 0 for both slabs: the 20 thick one is
        // centred at -10.
        g->transform()->SetPosition({0, -thickness * 0.5f, 0});
        g->AddComponent<BoxCollider>()->SetSize({3500, thickness, 3500});
        // The slab reaches 1750 from its centre, so the last start is 1 inside the edge.
        for (const float along : {0.0f, 3.7f, 101.3f, 555.5f, 1234.5f, 1749.0f}) {
            for (const float height : {0.25f, 0.5f, 0.62f}) {
                const Vector3 from{along, height, -0.37f * along};
                RaycastHit hit;
                SCOPED_TRACE(::testing::Message()
                             << "thickness " << thickness << " at " << along << ", " << height << " m up");
                ASSERT_TRUE(world.Raycast(from, {0, -1, 0}, hit, 0.7f));
                EXPECT_NEAR(hit.distance, height, 1e-3f);
                EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
                EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
            }
        }
        // The next slab has its top at the same height, so a leftover one could answer its rays.
        DestroyImmediate(g);
    }
    engine.reset();
    world.ResetSettings();
}

}  // namespace
}  // namespace engine::testing
