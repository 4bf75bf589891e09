#include "engine/physics/CharacterController.h"

#include "engine/math/Quaternion.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

// A 1.8 m capsule of radius 0.3 with its origin at its centre, stepping 0.3 m, standing on 45°.
class CharacterControllerTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        Ground(0.0f);
    }
    CharacterController* Character(Vector3 position, int layer = 0) {
        GameObject* g = GameObject::Create("Character");
        g->SetLayer(layer);
        g->transform()->SetPosition(position);
        return g->AddComponent<CharacterController>();
    }
    static GameObject* StaticBox(Vector3 position, Vector3 size, Quaternion rotation = Quaternion::identity(),
                                 int layer = 0) {
        GameObject* g = GameObject::Create("Block");
        g->SetLayer(layer);
        g->transform()->SetPosition(position);
        g->transform()->SetRotation(rotation);
        g->AddComponent<BoxCollider>()->SetSize(size);
        return g;
    }
    static float Bottom(const CharacterController* c) { return c->transform()->position().y - 0.9f; }
    static void Walk(CharacterController* c, Vector3 speed, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) c->SimpleMove(speed, kDt);
    }
};

TEST_F(CharacterControllerTest, FallsWithGravityAndLandsOnTheGround) {
    CharacterController* c = Character({0, 10.9f, 0});
    Walk(c, {}, 0.5f);
    // Free fall: half g t² after 0.5 s (each frame adds its speed after the gravity of that frame).
    float drop = 10.9f - c->transform()->position().y;
    EXPECT_NEAR(drop, 0.5f * 9.81f * 0.25f, 0.15f);
    EXPECT_FALSE(c->isGrounded());
    EXPECT_LT(c->velocity().y, -4.0f);
    Walk(c, {}, 2.0f);
    EXPECT_TRUE(c->isGrounded());
    EXPECT_NEAR(Bottom(c), 0.0f, 0.05f);
    EXPECT_GE(Bottom(c), -0.001f);
    EXPECT_NEAR(c->velocity().y, 0.0f, 1e-3f);
    EXPECT_NEAR(c->groundNormal().y, 1.0f, 1e-3f);
}

TEST_F(CharacterControllerTest, ClimbsAStepUpToItsStepHeightButNotAWall) {
    struct Case {
        const char* name;
        float stepHeight;  // m
        bool climbs;
    };
    const Case cases[] = {
        {"low kerb", 0.15f, true},
        {"exactly the step height", 0.3f, true},
        {"a bit more than a step", 0.4f, false},
        {"a wall", 2.0f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GameObject* step = StaticBox({0, k.stepHeight * 0.5f, 7.0f}, {4, k.stepHeight, 10});
        CharacterController* c = Character({0, 0.92f, 0});
        Walk(c, {}, 0.2f);
        ASSERT_TRUE(c->isGrounded());
        Walk(c, {0, 0, 3}, 2.0f);
        if (k.climbs) {
            EXPECT_GT(c->transform()->position().z, 2.5f);
            EXPECT_NEAR(Bottom(c), k.stepHeight, 0.05f);
            EXPECT_TRUE(c->isGrounded());
            // And back down, keeping its footing on the way.
            Walk(c, {0, 0, -3}, 2.0f);
            EXPECT_LT(c->transform()->position().z, 0.0f);
            EXPECT_NEAR(Bottom(c), 0.0f, 0.05f);
            EXPECT_TRUE(c->isGrounded());
        } else {
            // Stopped at the face (z = 2), radius and skin away, still on the ground below.
            EXPECT_NEAR(c->transform()->position().z, 2.0f - 0.3f, 0.05f);
            EXPECT_NEAR(Bottom(c), 0.0f, 0.05f);
            EXPECT_TRUE(c->collisionFlags() & CharacterController::Sides);
        }
        DestroyImmediate(c->gameObject());
        DestroyImmediate(step);
    }
}

TEST_F(CharacterControllerTest, SlidesAlongAWallItWalksIntoAtAnAngle) {
    StaticBox({0, 1, 2.0f}, {20, 2, 1});  // face at z = 1.5
    CharacterController* c = Character({0, 0.92f, 0});
    Walk(c, {}, 0.2f);
    Walk(c, {2, 0, 2}, 2.0f);
    Vector3 p = c->transform()->position();
    EXPECT_NEAR(p.z, 1.5f - 0.3f, 0.05f);
    // Pressed against the wall it keeps the part of the walk along it (2 m/s for most of 2 s).
    EXPECT_GT(p.x, 3.0f);
    EXPECT_NEAR(Bottom(c), 0.0f, 0.05f);
}

TEST_F(CharacterControllerTest, StandsOnSlopesBelowItsLimitAndSlidesOnSteeperOnes) {
    struct Case {
        const char* name;
        float degrees;
        bool stands;
    };
    const Case cases[] = {
        {"gentle ramp", 20.0f, true},
        {"steep but walkable", 40.0f, true},
        {"too steep", 60.0f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A big tilted slab rising toward +z around the origin, far above the ground.
        GameObject* slope = StaticBox({0, 20, 0}, {10, 1, 20}, Quaternion::Euler({-k.degrees, 0, 0}));
        CharacterController* c = Character({0, 24.0f, 0});
        Walk(c, {}, 1.0f);  // land and settle
        Vector3 settled = c->transform()->position();
        Walk(c, {}, 1.0f);
        float moved = Vector3::Distance(settled, c->transform()->position());
        if (k.stands) {
            EXPECT_TRUE(c->isGrounded());
            EXPECT_LT(moved, 0.02f);
            EXPECT_NEAR(c->groundNormal().y, std::cos(k.degrees * 3.14159265f / 180.0f), 0.02f);
        } else {
            EXPECT_FALSE(c->isGrounded());
            EXPECT_GT(moved, 1.0f);
            EXPECT_LT(c->transform()->position().z, settled.z - 0.5f);  // down the slope, toward −z
        }
        DestroyImmediate(c->gameObject());
        DestroyImmediate(slope);
    }
}

TEST_F(CharacterControllerTest, WalksUpAWalkableRampButNotUpATooSteepOne) {
    struct Case {
        const char* name;
        float degrees;
        bool climbs;
    };
    const Case cases[] = {{"30 degree ramp", 30.0f, true}, {"60 degree face", 60.0f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The ramp rises from the ground at z = 2 toward +z.
        float t = k.degrees * 3.14159265f / 180.0f;
        float len = 8.0f;
        Vector3 mid{0, 0.5f * len * std::sin(t), 2.0f + 0.5f * len * std::cos(t)};
        Vector3 down = Vector3(0, std::cos(t), -std::sin(t)) * -0.5f;  // half a slab below its top face
        GameObject* ramp =
            StaticBox(mid + down, {6, 1, len}, Quaternion::Euler({-k.degrees, 0, 0}));
        CharacterController* c = Character({0, 0.92f, 0});
        Walk(c, {}, 0.2f);
        Walk(c, {0, 0, 3}, 2.0f);
        if (k.climbs) {
            EXPECT_GT(Bottom(c), 1.0f);
            EXPECT_TRUE(c->isGrounded());
        } else {
            EXPECT_LT(Bottom(c), 0.35f);
            EXPECT_LT(c->transform()->position().z, 2.5f);
        }
        DestroyImmediate(c->gameObject());
        DestroyImmediate(ramp);
    }
}

TEST_F(CharacterControllerTest, StepsOutOfAnOverlapAndIgnoresLayersItDoesNotTouch) {
    // A crate dropped into the capsule's place pushes it out sideways at the next move.
    StaticBox({0.5f, 1, 0}, {1, 2, 1});
    CharacterController* c = Character({-0.1f, 0.92f, 0});
    c->SimpleMove({}, kDt);
    EXPECT_LT(c->transform()->position().x, -0.29f);

    // A wall on a layer the character's layer does not touch is walked through.
    world().settings().IgnoreLayerCollision(3, 4);
    StaticBox({0, 1, -3.0f}, {20, 2, 1}, Quaternion::identity(), 4);
    CharacterController* ghost = Character({-5, 0.92f, 0}, 3);
    Walk(ghost, {0, 0, -3}, 2.0f);
    EXPECT_LT(ghost->transform()->position().z, -4.0f);
    EXPECT_NEAR(Bottom(ghost), 0.0f, 0.05f);
}

TEST_F(CharacterControllerTest, NonFiniteMovesAndZeroFramesLeaveItInPlace) {
    CharacterController* c = Character({0, 0.92f, 0});
    Walk(c, {}, 0.2f);
    Vector3 p = c->transform()->position();
    c->Move({NAN, 0, INFINITY});
    c->SimpleMove({1, 0, 0}, 0.0f);
    EXPECT_NEAR(Vector3::Distance(p, c->transform()->position()), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace engine::testing
