#include <btBulletDynamicsCommon.h>

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/physics/PhysicsSystem.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

using WorldTest = PhysicsTest;

// Pushes its body every fixed step, the way game code drives a car.
class Thruster : public Behaviour {
public:
    void FixedUpdate() override { GetComponent<Rigidbody>()->AddForce({0, 0, 10}, ForceMode::Acceleration); }
};

TEST_F(WorldTest, InstalledPhysicsStepsWithTheFrameLoop) {
    engine_ = std::make_unique<Engine>(EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
    InstallPhysics(*engine_);
    InstallPhysics(*engine_);  // a second call does not add a second step
    Rigidbody* rb = Box({0, 10, 0});
    rb->SetUseGravity(false);
    rb->gameObject()->AddComponent<Thruster>();
    uint64_t before = world().stepCount();
    engine_->RunFrames(50);
    uint64_t steps = world().stepCount() - before;
    ASSERT_GE(steps, 49u);
    ASSERT_LE(steps, 51u);
    // v = a t after `steps` fixed steps of 0.02 s.
    EXPECT_NEAR(rb->velocity().z, 10.0f * 0.02f * static_cast<float>(steps), 1e-3f);
    EXPECT_NEAR(rb->transform()->position().z, rb->position().z, 1e-5f);
}

TEST_F(WorldTest, PreStepListenersRunInOrderBeforeTheWorldMoves) {
    Rigidbody* rb = Box({0, 10, 0});
    rb->SetUseGravity(false);
    std::vector<int> order;
    float seenDt = 0.0f;
    auto first = world().AddPreStepListener([&](float dt) {
        order.push_back(1);
        seenDt = dt;
        // A force added here acts in this very step (a wheel's tyre force).
        rb->AddForce({2, 0, 0}, ForceMode::VelocityChange);
    });
    PhysicsWorld::ListenerToken second = 0;
    second = world().AddPreStepListener([&](float) {
        order.push_back(2);
        world().RemovePreStepListener(second);  // removing itself mid-walk is safe
    });
    Step();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(seenDt, kDt);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-5f);
    Step();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
    world().RemovePreStepListener(first);
    Step();
    EXPECT_EQ(order.size(), 3u);
}

// A listener may move things before the world steps (the default), or promise it only reads and
// pushes, which lets the step share one scene sync with it. Either way the step sees the scene as
// the listener left it: a box teleported by a moving listener starts its fall from the new place,
// and a ray cast by a read-only one sees a box the game moved just before the step.
TEST_F(WorldTest, ListenersSeeAndLeaveTheSceneInStepWhetherTheyMoveItOrOnlyRead) {
    Ground(0.0f);
    Rigidbody* box = Box({0, 5, 0});
    auto mover = world().AddPreStepListener([&](float) { box->transform()->SetPosition({30, 5, 0}); });
    Step();
    EXPECT_NEAR(box->position().x, 30.0f, 1e-5f);
    EXPECT_LT(box->position().y, 5.0f);  // moved and fell in the same step
    world().RemovePreStepListener(mover);

    Rigidbody* target = Box({60, 0.5f, 0});
    bool hit = false;
    auto reader = world().AddPreStepListener(
        [&](float) {
            RaycastHit h;
            hit = world().Raycast({70, 0.5f, 0}, {-1, 0, 0}, h, 5.0f);
        },
        false);
    target->transform()->SetPosition({66, 0.5f, 0});  // into the ray's reach just before the step
    Step();
    EXPECT_TRUE(hit);
    target->transform()->SetPosition({60, 0.5f, 0});
    Step();
    EXPECT_FALSE(hit);
    world().RemovePreStepListener(reader);
}

TEST_F(WorldTest, DisabledOrInactiveCollidersLeaveTheWorld) {
    Ground(0.0f);
    Rigidbody* box = Box({0, 0.5f, 0});
    auto* rec = box->gameObject()->AddComponent<Recorder>();
    Step(10);
    ASSERT_EQ(rec->enter, 1);
    GameObject* ground = GameObject::Find("Ground");
    ASSERT_NE(ground, nullptr);
    ground->GetComponent<BoxCollider>()->SetEnabled(false);
    Step();
    EXPECT_EQ(rec->exit, 1);
    Step(20);
    EXPECT_LT(box->position().y, 0.0f);  // nothing holds it up now
    RaycastHit hit;
    EXPECT_FALSE(world().Raycast({5, 5, 5}, {0, -1, 0}, hit));
    ground->GetComponent<BoxCollider>()->SetEnabled(true);
    ground->SetActive(false);
    EXPECT_FALSE(world().Raycast({5, 5, 5}, {0, -1, 0}, hit));
    ground->SetActive(true);
    EXPECT_TRUE(world().Raycast({5, 5, 5}, {0, -1, 0}, hit));
}

// Colliders that did not move are skipped by the sync; every way a static collider can change
// place or owner between two queries must still reach the world.
TEST_F(WorldTest, StaticCollidersFollowEveryChangeBetweenQueries) {
    GameObject* holder = GameObject::Create("Holder");
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetParent(holder->transform());
    wall->transform()->SetPosition({0, 0, 10});
    wall->AddComponent<BoxCollider>()->SetSize({4, 4, 1});
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    EXPECT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));  // nothing moved: the same answer
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);

    // The parent moves: the child's world pose changes though its own values did not.
    holder->transform()->SetPosition({0, 0, 5});
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 14.5f, 1e-4f);
    // Read in between (the pose is clean again), then moved once more.
    (void)wall->transform()->position();
    wall->transform()->SetLocalPosition({0, 0, 2});
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);
    // Scale through the parent.
    holder->transform()->SetLocalScale({1, 1, 2});
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 5.0f + 4.0f - 1.0f, 1e-3f);
    // A new parent.
    GameObject* other = GameObject::Create("Other");
    other->transform()->SetPosition({0, 0, 20});
    wall->transform()->SetParent(other->transform(), false);
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 21.5f, 1e-4f);
    // A layer the query leaves out.
    wall->SetLayer(3);
    EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit, 1e30f, ~(1 << 3)));
    wall->SetLayer(0);

    // A body added above the collider takes it into its compound: the wall falls with it.
    Rigidbody* rb = other->AddComponent<Rigidbody>();
    Step(25);
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.rigidbody(), rb);
    EXPECT_LT(wall->transform()->position().y, -0.5f);
    // And left static again when the body goes.
    DestroyImmediate(rb);
    const float y = wall->transform()->position().y;
    Step(10);
    ASSERT_TRUE(world().Raycast({0, y, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.rigidbody(), nullptr);
    EXPECT_FLOAT_EQ(wall->transform()->position().y, y);
}

// Rebuilding a body takes it out of the Bullet world and puts it back under a new broadphase
// proxy, dropping its contacts; that must happen only when its colliders really changed.
int ProxyId(const Rigidbody* rb) {
    const btBroadphaseProxy* p = rb->bulletBody()->getBroadphaseHandle();
    return p ? p->m_uniqueId : -1;
}

TEST_F(WorldTest, MovingBodyKeepsItsCompoundUntilItsCollidersChange) {
    // Far from the origin and tumbling, where rounding in world poses is largest.
    Rigidbody* rb = Box({1500, 40, -1200}, {1, 0.5f, 2});
    GameObject* child = GameObject::Create("Nose", rb->transform());
    child->transform()->SetLocalPositionAndRotation({0, 0.2f, 1.3f}, Quaternion::Euler({10, 20, 30}));
    auto* nose = child->AddComponent<SphereCollider>();
    nose->SetRadius(0.3f);
    rb->SetAngularVelocity({3, 5, -4});
    rb->SetVelocity({20, 5, -10});
    Step();
    const int id = ProxyId(rb);
    ASSERT_GE(id, 0);
    for (int i = 0; i < 50; ++i) {
        Step();
        ASSERT_EQ(ProxyId(rb), id) << "rebuilt at step " << i;
    }
    // Each real change still reaches the compound.
    int last = id;
    auto expectRebuilt = [&](const char* what) {
        Step();
        EXPECT_NE(ProxyId(rb), last) << what;
        last = ProxyId(rb);
    };
    child->transform()->SetLocalPosition({0, 0.2f, 1.4f});
    expectRebuilt("child collider moved on its body");
    child->transform()->SetLocalRotation(Quaternion::Euler({10, 25, 30}));
    expectRebuilt("child collider turned on its body");
    rb->GetComponent<BoxCollider>()->SetSize({1, 0.5f, 2.5f});
    expectRebuilt("body's own collider resized");
    rb->transform()->SetLocalScale({1, 1, 2});
    expectRebuilt("body scaled");
}

}  // namespace
}  // namespace engine::testing
