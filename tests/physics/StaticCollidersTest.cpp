// Colliders of no body: the ray that meets only them (and may skip the scene sync), and the world's
// handling of them beside sleeping bodies and in the per-step bounds update.
#include "engine/physics/Physics.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

class StaticCollidersTest : public PhysicsTest {};

TEST_F(StaticCollidersTest, StaticRayPassesBodiesAndTriggersAndFollowsTheScene) {
    Ground(0.0f);
    Rigidbody* crate = Box({0, 2.5f, 0});
    crate->SetIsKinematic(true);
    GameObject* zone = GameObject::Create("Zone");
    zone->transform()->SetPosition({0, 5, 0});
    zone->AddComponent<BoxCollider>()->SetIsTrigger(true);
    Step();

    RaycastHit hit;
    ASSERT_TRUE(Physics::RaycastStatic({0, 10, 0}, {0, -1, 0}, hit, 100.0f));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);  // through the trigger and the crate to the ground
    EXPECT_EQ(hit.rigidbody(), nullptr);
    EXPECT_FALSE(Physics::RaycastStatic({0, 10, 0}, {0, -1, 0}, hit, 100.0f, 1u << 3));  // masked out

    // Changes since the last step are seen without a step in between: a wall created, a wall
    // moved, a wall switched off, a collider that joins a body.
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 7.5f, 0});
    wall->AddComponent<BoxCollider>()->SetSize({2, 1, 2});
    ASSERT_TRUE(Physics::RaycastStatic({0, 10, 0}, {0, -1, 0}, hit, 100.0f));
    EXPECT_NEAR(hit.point.y, 8.0f, 1e-3f);
    wall->transform()->SetPosition({0, 8.5f, 0});
    ASSERT_TRUE(Physics::RaycastStatic({0, 10, 0}, {0, -1, 0}, hit, 100.0f));
    EXPECT_NEAR(hit.point.y, 9.0f, 1e-3f);
    wall->SetActive(false);
    ASSERT_TRUE(Physics::RaycastStatic({0, 10, 0}, {0, -1, 0}, hit, 100.0f));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    wall->SetActive(true);
    wall->AddComponent<Rigidbody>()->SetIsKinematic(true);
    ASSERT_TRUE(Physics::RaycastStatic({0, 10, 0}, {0, -1, 0}, hit, 100.0f));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

// Colliders whose objects are switched off are passed over by the sync and the static ray while
// nothing in the structure or the collider list changed; each way of changing those must be seen.
TEST_F(StaticCollidersTest, SwitchedOffCollidersComeBackAndTheListMayChangeUnderThem) {
    Ground(0.0f);
    auto wallAt = [](const char* name, float y) {
        GameObject* g = GameObject::Create(name);
        g->transform()->SetPosition({0, y, 0});
        g->AddComponent<BoxCollider>()->SetSize({2, 1, 2});
        return g;
    };
    GameObject* holder = GameObject::Create("Holder");
    GameObject* high = wallAt("High", 8.0f);
    high->transform()->SetParent(holder->transform());
    GameObject* off = wallAt("Off", 6.0f);
    GameObject* last = wallAt("Last", 4.0f);
    holder->SetActive(false);
    off->SetActive(false);
    last->SetActive(false);
    Step(3);
    RaycastHit hit;
    ASSERT_TRUE(Physics::RaycastStatic({0, 10, 0}, {0, -1, 0}, hit, 100.0f));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f) << "all three walls are off";

    holder->SetActive(true);
    ASSERT_TRUE(Physics::RaycastStatic({0, 10, 0}, {0, -1, 0}, hit, 100.0f));
    EXPECT_NEAR(hit.point.y, 8.5f, 1e-3f) << "the parent switched back on";
    holder->SetActive(false);
    last->SetActive(true);
    Step(2);
    ASSERT_TRUE(Physics::RaycastStatic({0, 10, 0}, {0, -1, 0}, hit, 100.0f));
    EXPECT_NEAR(hit.point.y, 4.5f, 1e-3f);

    // The switched-off wall goes: the last collider of the list takes its place there, and is still
    // followed when it moves.
    DestroyImmediate(off);
    Step();
    last->transform()->SetPosition({0, 5.0f, 0});
    ASSERT_TRUE(Physics::RaycastStatic({0, 10, 0}, {0, -1, 0}, hit, 100.0f));
    EXPECT_NEAR(hit.point.y, 5.5f, 1e-3f);
    Step();
    last->transform()->SetPosition({0, 3.0f, 0});
    Step();
    ASSERT_TRUE(Physics::RaycastStatic({0, 10, 0}, {0, -1, 0}, hit, 100.0f));
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
}

// Once a static ray found the colliders of no body in sync, the next ones trust that while nothing
// they depend on moved; every kind of change between two rays, with no step between, must be met.
TEST_F(StaticCollidersTest, EveryChangeBetweenTwoStaticRaysIsMet) {
    Ground(0.0f);
    GameObject* holder = GameObject::Create("Holder");
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetParent(holder->transform());
    wall->transform()->SetPosition({0, 6.0f, 0});
    auto* box = wall->AddComponent<BoxCollider>();
    box->SetSize({2, 1, 2});
    Step();
    RaycastHit hit;
    auto topAt = [&](float want, const char* what) {
        ASSERT_TRUE(Physics::RaycastStatic({0, 10, 0}, {0, -1, 0}, hit, 100.0f, ~(1u << 3))) << what;
        EXPECT_NEAR(hit.point.y, want, 1e-3f) << what;
    };
    topAt(6.5f, "first ray");
    topAt(6.5f, "nothing changed");
    holder->transform()->SetPosition({0, 1.0f, 0});
    topAt(7.5f, "the parent moved");
    (void)wall->transform()->position();
    holder->transform()->SetPosition({0, 0.5f, 0});
    topAt(7.0f, "moved again after a read of the pose");
    wall->SetLayer(3);
    topAt(0.0f, "a layer the ray leaves out");
    wall->SetLayer(0);
    topAt(7.0f, "back in the layer");
    box->SetEnabled(false);
    topAt(0.0f, "disabled");
    box->SetEnabled(true);
    topAt(7.0f, "enabled again");
    box->SetIsTrigger(true);
    topAt(0.0f, "a trigger now");
    box->SetIsTrigger(false);
    topAt(7.0f, "solid again");
    box->SetSize({2, 3, 2});
    topAt(8.0f, "a taller box");
}

TEST_F(StaticCollidersTest, ASleepingBoxOnTheGroundStaysPutAndWakesWhenHit) {
    Ground(0.0f);
    Rigidbody* resting = Box({0, 0.5f, 0});
    Recorder* seen = resting->gameObject()->AddComponent<Recorder>();
    Step(300);
    ASSERT_TRUE(resting->IsSleeping());
    const Vector3 at = resting->position();
    EXPECT_NEAR(at.y, 0.5f, 0.02f);
    const int stays = seen->stay;
    Step(50);  // asleep on the ground: it neither sinks nor drifts, and its contact still reports
    EXPECT_TRUE(resting->IsSleeping());
    EXPECT_EQ(resting->position(), at);
    EXPECT_GT(seen->stay, stays);

    Rigidbody* ball = Box({-3, 0.5f, 0});
    ball->SetVelocity({8, 0, 0});
    Step(40);
    EXPECT_FALSE(resting->IsSleeping());
    EXPECT_GT(resting->position().x, at.x + 0.3f);
    EXPECT_NEAR(resting->position().y, 0.5f, 0.05f);  // pushed along the ground, not through it
}

TEST_F(StaticCollidersTest, AStaticColliderMovedByTheGameIsMetAtItsNewPlace) {
    GameObject* ground = Ground(0.0f);
    Step(5);
    ground->transform()->SetPosition({100, -0.5f, 0});  // the slab now spans x 80..120
    Rigidbody* falling = Box({100, 3, 0});
    Step(120);
    EXPECT_NEAR(falling->position().y, 0.5f, 0.05f);
    Rigidbody* off = Box({0, 3, 0});
    Step(60);
    EXPECT_LT(off->position().y, -1.0f);  // where the slab was there is nothing now
}

}  // namespace
}  // namespace engine::testing
