#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/DataError.h"
#include "engine/core/ObjectBuilder.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ForceMode.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

using RigidbodyTest = PhysicsTest;

TEST_F(RigidbodyTest, ShapesComeToRestOnTheGroundAtTheirHeight) {
    struct Case {
        const char* name;
        float expectedCentreHeight;
        void (*build)(GameObject*);
    };
    const Case cases[] = {
        {"unit box", 0.5f, [](GameObject* g) { g->AddComponent<BoxCollider>(); }},
        {"box scaled by 2", 1.0f,
         [](GameObject* g) {
             g->transform()->SetLocalScale({2, 2, 2});
             g->AddComponent<BoxCollider>();
         }},
        {"box with its centre 0.5 above the origin", 0.0f,
         [](GameObject* g) {
             g->AddComponent<BoxCollider>()->SetCenter({0, 0.5f, 0});
         }},
        {"sphere r=0.5", 0.5f, [](GameObject* g) { g->AddComponent<SphereCollider>()->SetRadius(0.5f); }},
        {"capsule h=2 r=0.4", 1.0f,
         [](GameObject* g) {
             auto* c = g->AddComponent<CapsuleCollider>();
             c->SetRadius(0.4f);
             c->SetHeight(2.0f);
         }},
    };
    Ground(0.0f);
    std::vector<Rigidbody*> bodies;
    for (size_t i = 0; i < std::size(cases); ++i) {
        GameObject* g = GameObject::Create(cases[i].name);
        g->transform()->SetPosition({static_cast<float>(i) * 4.0f - 8.0f, 3.0f, 0});
        cases[i].build(g);
        bodies.push_back(g->AddComponent<Rigidbody>());
    }
    Step(200);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        Transform* t = bodies[i]->transform();
        EXPECT_NEAR(t->position().y, cases[i].expectedCentreHeight, 0.02f);
        EXPECT_LT(bodies[i]->velocity().magnitude(), 0.05f);
        // The transform and the body agree.
        EXPECT_NEAR((bodies[i]->position() - t->position()).magnitude(), 0.0f, 1e-5f);
    }
}

// A plank balanced on a narrow ridge tips toward the side its centre of mass is moved to.
TEST_F(RigidbodyTest, CentreOfMassOffsetDecidesWhichWayABodyTips) {
    struct Case {
        float comX;
        int expectedSign;  // sign of the plank's tilt about z (0: stays level)
    };
    const Case cases[] = {{0.0f, 0}, {1.2f, -1}, {-1.2f, +1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comX);
        engine_ = std::make_unique<Engine>(EngineOptions{.headless = true});
        GameObject* ridge = GameObject::Create("Ridge");
        ridge->transform()->SetPosition({0, 0.5f, 0});
        ridge->AddComponent<BoxCollider>()->SetSize({0.2f, 1.0f, 2.0f});
        Rigidbody* plank = Box({0, 1.1f, 0}, {4.0f, 0.2f, 1.0f}, 10.0f);
        if (c.comX != 0.0f)
            plank->SetCenterOfMass({c.comX, 0, 0});
        EXPECT_NEAR(plank->worldCenterOfMass().x, c.comX, 1e-4f);
        Step(60);
        // Positive z rotation lifts +x; a heavy +x side must rotate it negatively.
        Vector3 right = plank->transform()->right();
        float tilt = std::asin(std::fmax(-1.0f, std::fmin(1.0f, right.y))) * Mathf::Rad2Deg;
        if (c.expectedSign == 0)
            EXPECT_NEAR(tilt, 0.0f, 1.0f);
        else
            EXPECT_GT(tilt * static_cast<float>(c.expectedSign), 10.0f) << "tilt " << tilt;
    }
}

TEST_F(RigidbodyTest, AutomaticCentreOfMassFollowsTheColliders) {
    GameObject* root = GameObject::Create("Car");
    Rigidbody* rb = root->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    // Two equal boxes, one at x=0 and one at x=2: the centre sits between them.
    root->AddComponent<BoxCollider>();
    GameObject* child = GameObject::Create("Trunk", root->transform());
    child->transform()->SetLocalPosition({2, 0, 0});
    child->AddComponent<BoxCollider>();
    Step();
    EXPECT_NEAR(rb->centerOfMass().x, 1.0f, 1e-4f);
    EXPECT_TRUE(rb->automaticCenterOfMass());
    rb->SetCenterOfMass({0, -0.5f, 0});
    Step();
    EXPECT_NEAR(rb->worldCenterOfMass().y, -0.5f, 1e-4f);
    // Setting the centre does not move the object.
    EXPECT_NEAR(root->transform()->position().magnitude(), 0.0f, 1e-5f);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirOwnRule) {
    struct Case {
        ForceMode mode;
        float expectedSpeed;  // after one step with 10 units on a 2 kg body
    };
    const Case cases[] = {{ForceMode::Force, 10.0f / 2.0f * kDt},
                          {ForceMode::Acceleration, 10.0f * kDt},
                          {ForceMode::Impulse, 10.0f / 2.0f},
                          {ForceMode::VelocityChange, 10.0f}};
    for (const Case& c : cases) {
        Rigidbody* rb = Box({0, 10, 0}, {1, 1, 1}, 2.0f);
        rb->SetUseGravity(false);
        rb->AddForce({10, 0, 0}, c.mode);
        Step();
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode);
        DestroyImmediate(rb->gameObject());
    }
}

TEST_F(RigidbodyTest, ForceAtAPointSpinsTheBodyAndPointVelocityIncludesTheSpin) {
    Rigidbody* rb = Box({0, 10, 0}, {1, 1, 1}, 1.0f);
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0.0f);
    // Pushing +z at the +x side turns +z toward -x, a negative turn about y.
    rb->AddForceAtPosition({0, 0, 1}, {0.5f, 10, 0}, ForceMode::Impulse);
    Step();
    Vector3 w = rb->angularVelocity();
    EXPECT_LT(w.y, -0.1f);
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-3f);
    Vector3 p = rb->worldCenterOfMass() + Vector3{1, 0, 0};
    Vector3 expected = rb->velocity() + Vector3::Cross(w, Vector3{1, 0, 0});
    EXPECT_NEAR((rb->GetPointVelocity(p) - expected).magnitude(), 0.0f, 1e-5f);
}

TEST_F(RigidbodyTest, KinematicMovesLandExactlyOnTheirTargetAndPushDynamicBodies) {
    Rigidbody* mover = Box({0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    mover->SetIsKinematic(true);
    Rigidbody* ball = Box({1.2f, 0.5f, 0}, {1, 1, 1}, 1.0f);
    ball->SetUseGravity(false);
    const Quaternion turned = Quaternion::Euler(0, 30, 0);
    Step();
    for (int i = 1; i <= 10; ++i) {
        Vector3 target{0.1f * static_cast<float>(i), 0.5f, 0};
        mover->MovePosition(target);
        mover->MoveRotation(turned);
        Step();
        EXPECT_FLOAT_EQ(mover->position().x, target.x);
        EXPECT_FLOAT_EQ(mover->transform()->position().x, target.x);
        EXPECT_TRUE(mover->transform()->rotation() == turned);
    }
    EXPECT_GT(ball->velocity().x, 0.1f);  // pushed out of the way
}

TEST_F(RigidbodyTest, MovingTheTransformTeleportsTheBody) {
    Ground(0.0f);
    Rigidbody* rb = Box({0, 0.5f, 0});
    Step(20);
    rb->transform()->SetPosition({5, 3, 0});
    Step();
    EXPECT_NEAR(rb->position().x, 5.0f, 1e-4f);
    EXPECT_GT(rb->position().y, 2.9f);
    rb->SetPosition({-5, 0.5f, 0});
    EXPECT_NEAR(rb->transform()->position().x, -5.0f, 1e-5f);
}

TEST_F(RigidbodyTest, SleepAndWakeUp) {
    Ground(0.0f);
    Rigidbody* rb = Box({0, 0.5f, 0});
    Step(5);
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
    // A resting body falls asleep by itself and a force wakes it.
    Step(200);
    EXPECT_TRUE(rb->IsSleeping());
    rb->AddForce({0, 500, 0});
    Step();
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_GT(rb->velocity().y, 0.0f);
}

TEST_F(RigidbodyTest, BodiesAddedAndDestroyedAtRunTime) {
    // A car with a wheel model below it; the wheel falls off and gets its own body, then a
    // restore removes that body and the wheel rides with the car again.
    Ground(0.0f);
    GameObject* car = GameObject::Create("Car");
    car->transform()->SetPosition({0, 5, 0});
    car->AddComponent<BoxCollider>()->SetSize({2, 0.5f, 4});
    Rigidbody* carBody = car->AddComponent<Rigidbody>();
    carBody->SetIsKinematic(true);
    GameObject* wheel = GameObject::Create("Wheel", car->transform());
    wheel->transform()->SetLocalPosition({1.5f, 0, 0});
    auto* wheelCollider = wheel->AddComponent<SphereCollider>();
    Step();
    EXPECT_EQ(wheelCollider->attachedRigidbody(), carBody);

    Rigidbody* loose = wheel->AddComponent<Rigidbody>();
    Step();
    EXPECT_EQ(wheelCollider->attachedRigidbody(), loose);
    Step(100);
    EXPECT_NEAR(wheel->transform()->position().y, 0.5f, 0.05f);  // fell to the ground
    EXPECT_NEAR(car->transform()->position().y, 5.0f, 1e-5f);    // the car did not move

    DestroyImmediate(loose);
    wheel->transform()->SetLocalPosition({1.5f, 0, 0});
    Step();
    EXPECT_EQ(wheelCollider->attachedRigidbody(), carBody);
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({1.5f, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider(), wheelCollider);
    EXPECT_EQ(hit.rigidbody(), carBody);
}

// A mass of zero or less from a scene file must not turn the body into a static one hanging in the air.
TEST_F(PhysicsTest, MasslessBodyFromASceneFileStillFalls) {
    Ground();
    for (const char* mass : {"0", "-5"}) {
        auto node =
            nlohmann::json::parse(std::string(R"({"name": "Crate", "transform": {"position": [0, 3, 0]},
            "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": )") +
                                  mass + "}]}");
        DataErrors errors("test");
        ObjectBuilder builder("test", errors);
        GameObject* go = builder.Build(node, "Crate", &SceneManager::GetActiveScene(), nullptr);
        ASSERT_TRUE(errors.empty()) << errors.ToString();
        ASSERT_NE(go, nullptr);
        Step(25);
        EXPECT_GT(go->GetComponent<Rigidbody>()->mass(), 0.0f) << mass;
        EXPECT_LT(go->transform()->position().y, 2.5f) << "mass " << mass << " left the body hanging";
        DestroyImmediate(go);
    }
}

}  // namespace
}  // namespace engine::testing
