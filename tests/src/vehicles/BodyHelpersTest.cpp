// The body helpers: a vehicle's aerodynamic force (measured where it lands, on the suspension), the
// centre-of-mass marker, and the scripted bodies that slide between two points or turn at a rate.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/LogCapture.h"
#include "engine/math/Quaternion.h"
#include "src/vehicles/AerodynamicForce.h"
#include "src/vehicles/MoveRB.h"
#include "src/vehicles/RotateRB.h"
#include "src/vehicles/SetCOMRB.h"
#include "tests/src/vehicles/VehicleTestCar.h"

namespace curbside {
namespace {

using engine::Quaternion;
using engine::Vector3;
using testing::TestCar;

class BodyHelpersTest : public testing::VehicleTest {
protected:
    // A kinematic box body, optionally under a parent.
    static engine::Rigidbody* Body(const char* name, Vector3 at, engine::Transform* parent = nullptr) {
        engine::GameObject* go = engine::GameObject::Create(name, parent);
        go->SetActive(false);
        go->transform()->SetPosition(at);
        go->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
        auto* rb = go->AddComponent<engine::Rigidbody>();
        rb->SetIsKinematic(true);
        return rb;
    }

    // The normal load on all four tyres, averaged over `steps` steps while the car is held at `speed`
    // straight ahead (N).
    float SuspensionLoadAt(TestCar& car, float speed, int steps) {
        for (int i = 0; i < 40; ++i) {  // settle at the speed
            car.rb->SetVelocity({0, car.rb->velocity().y, speed});
            Frames(1);
        }
        float sum = 0.0f;
        for (int i = 0; i < steps; ++i) {
            car.rb->SetVelocity({0, car.rb->velocity().y, speed});
            Frames(1);
            for (engine::WheelCollider* wc : car.colliders) {
                engine::WheelHit hit;
                if (wc->GetGroundHit(hit))
                    sum += hit.force;
            }
        }
        return sum / static_cast<float>(steps);
    }
};

TEST(AerodynamicForceRules, StrengthRisesToFullAtMaxSpeed) {
    struct Case {
        float speed, maxSpeed, exponent, strength;
    };
    const Case cases[] = {
        {0, 100, 1, 0},      {50, 100, 1, 0.5f}, {100, 100, 1, 1},  {150, 100, 1, 1},
        {-20, 100, 1, 0},    {50, 100, 2, 0.25f}, {25, 100, 2, 0.0625f}, {120, 100, 2, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AerodynamicForce::Strength(c.speed, c.maxSpeed, c.exponent), c.strength, 1e-6f)
            << c.speed << " m/s of " << c.maxSpeed << ", exponent " << c.exponent;
}

// The defaults give 500 N down at 50 m/s and 1000 N from 100 m/s on, pressed at the child's position.
TEST_F(BodyHelpersTest, DownforceAtTheDefaultsPushesAtTheChild) {
    Ground();
    TestCar car = BuildCar();
    engine::GameObject* aero = engine::GameObject::Create("Aero", car.root->transform());
    aero->transform()->SetLocalPosition({0, 0.5f, -1.0f});
    auto* force = aero->AddComponent<AerodynamicForce>();
    EXPECT_EQ(force->Vehicle.get(), car.vehicle);
    EXPECT_FLOAT_EQ(force->MaxUpForce, -1000.0f);
    EXPECT_FLOAT_EQ(force->MaxSpeed, 100.0f);
    EXPECT_FLOAT_EQ(force->MaxForvardForce, 0.0f);
    EXPECT_FLOAT_EQ(AerodynamicForce::Strength(50, force->MaxSpeed, force->SpeedExponent) * force->MaxUpForce, -500.0f);
}

// Measured on the suspension: the tyres carry the car's weight plus the downforce, which grows with the
// square of speed when configured so, and linearly with the defaults' exponent.
TEST_F(BodyHelpersTest, DownforceShowsOnTheSuspensionAsConfigured) {
    struct Case {
        float exponent;
        float shareAtHalf;  // of full strength, at half the maximum speed
    };
    for (const Case& c : {Case{2.0f, 0.25f}, Case{1.0f, 0.5f}}) {
        SCOPED_TRACE(c.exponent);
        Ground();
        TestCar car = BuildCar();
        engine::GameObject* aero = engine::GameObject::Create("Aero", car.root->transform());
        aero->transform()->SetLocalPosition({0, 0.55f, 0.1f});  // over the centre of mass: no pitch
        auto* force = aero->AddComponent<AerodynamicForce>();
        force->MaxUpForce = -6000.0f;
        force->MaxSpeed = 20.0f;
        force->SpeedExponent = c.exponent;

        Frames(30);
        const float still = SuspensionLoadAt(car, 0.0f, 25);
        const float half = SuspensionLoadAt(car, 10.0f, 25) - still;
        const float full = SuspensionLoadAt(car, 20.0f, 25) - still;
        const float over = SuspensionLoadAt(car, 26.0f, 25) - still;
        EXPECT_NEAR(still, kMass * 9.81f, kMass * 9.81f * 0.05f) << "at rest the tyres carry the weight";
        EXPECT_NEAR(full, 6000.0f, 450.0f);
        EXPECT_NEAR(half, 6000.0f * c.shareAtHalf, 300.0f);
        EXPECT_NEAR(over, 6000.0f, 450.0f) << "no stronger past the maximum speed";
        engine::Destroy(car.root);
        Frames(1);
    }
}

TEST_F(BodyHelpersTest, DownforceWithoutAVehicleRemovesItself) {
    engine::LogCapture log;
    engine::GameObject* loose = engine::GameObject::Create("Wing");
    loose->AddComponent<AerodynamicForce>();
    EXPECT_EQ(log.errors(), std::vector<std::string>{"VehicleController not found"});
    Frames(1);
    EXPECT_EQ(loose->GetComponent<AerodynamicForce>(), nullptr);
}

TEST_F(BodyHelpersTest, SetCOMRBMovesTheCentreOfMass) {
    engine::Rigidbody* rb = Body("Bollard", {5, 0.5f, 5});
    rb->SetIsKinematic(false);
    rb->SetMass(30);
    auto* com = rb->gameObject()->AddComponent<SetCOMRB>();
    com->ComPos = {0.1f, -0.4f, 0.2f};
    EXPECT_TRUE(rb->centerOfMass() == Vector3(0, 0, 0)) << "automatic, at the box's middle, until activated";
    rb->gameObject()->SetActive(true);
    EXPECT_TRUE(rb->centerOfMass() == Vector3(0.1f, -0.4f, 0.2f));
    EXPECT_FALSE(rb->automaticCenterOfMass());
    EXPECT_TRUE(rb->worldCenterOfMass() == Vector3(5.1f, 0.1f, 5.2f));

    engine::LogCapture log;
    engine::GameObject* bare = engine::GameObject::Create("Sign");
    bare->AddComponent<SetCOMRB>();
    EXPECT_EQ(log.errors(), std::vector<std::string>{"[Sign.SetCOMRB] Without Rigidbody"});
    Frames(2);
    EXPECT_EQ(bare->GetComponent<SetCOMRB>(), nullptr);
    EXPECT_EQ(log.errors().size(), 1u) << "said once";
}

// 10 m/s at 0.02 s a step is 0.2 m a step: the end 1 m away is reached exactly on the fifth step and
// left on the sixth, with the position set directly or through the interpolated kinematic move.
TEST_F(BodyHelpersTest, MoveRBReachesBothEndsAndTurnsBack) {
    for (bool useMovePosition : {false, true}) {
        SCOPED_TRACE(useMovePosition ? "kinematic move" : "set directly");
        engine::Rigidbody* rb = Body("Slider", {0, 0, 0});
        auto* move = rb->gameObject()->AddComponent<MoveRB>();
        move->EndPosition = {0, 0, 1};
        move->UseRBMovePosition = useMovePosition;
        rb->gameObject()->SetActive(true);
        EXPECT_TRUE(move->TargetPosition == move->GlobalEndPosition);
        const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.2f, 0.4f};
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            Frames(1);
            EXPECT_NEAR(rb->position().z, expected[i], 1e-5f) << "step " << i + 1;
        }
        engine::Destroy(rb->gameObject());
        Frames(1);
    }
}

// Levels lie kilometres from the world's origin, where a float holds a position only to a fraction of
// a millimetre: an off-centre body there still turns at each end, the step after it gets there.
TEST_F(BodyHelpersTest, MoveRBTurnsAtTheEndsFarFromTheOrigin) {
    const Vector3 origin{3317, 4, -95};
    engine::Rigidbody* rb = Body("Slider", origin);
    rb->transform()->SetRotation(Quaternion::Euler(0, 37, 0));
    rb->SetCenterOfMass({0.37f, 0.45f, 0.29f});
    auto* move = rb->gameObject()->AddComponent<MoveRB>();
    move->StartPosition = origin;
    move->EndPosition = origin + Vector3{6, 0, 0};
    move->Speed = 5.0f;
    rb->gameObject()->SetActive(true);
    int turns = 0;
    float previous = 0.0f, direction = 1.0f, highest = -1.0f;
    for (int i = 0; i < 300; ++i) {  // 6 s: 6 m out and back, two and a half times
        Frames(1);
        const float x = rb->position().x - origin.x;
        highest = std::max(highest, x);
        if ((x - previous) * direction < -1e-3f) {
            ++turns;
            direction = -direction;
            EXPECT_TRUE(std::abs(previous) < 2e-3f || std::abs(previous - 6.0f) < 2e-3f) << "turned at " << previous;
        }
        previous = x;
    }
    EXPECT_GE(turns, 4);
    EXPECT_LE(highest, 6.0f + 2e-3f) << "no overshoot";
}

TEST_F(BodyHelpersTest, MoveRBEndsFollowTheParentAndCoincidingEndsStayPut) {
    engine::GameObject* parent = engine::GameObject::Create("Rail");
    parent->transform()->SetPositionAndRotation({10, 0, 20}, Quaternion::Euler(0, 90, 0));
    engine::Rigidbody* rb = Body("Slider", {10, 0, 20}, parent->transform());
    auto* move = rb->gameObject()->AddComponent<MoveRB>();
    move->StartPosition = {0, 0, 0};
    move->EndPosition = {0, 0, 2};
    rb->gameObject()->SetActive(true);
    EXPECT_TRUE(move->GlobalStartPosition == Vector3(10, 0, 20));
    EXPECT_TRUE(move->GlobalEndPosition == Vector3(12, 0, 20)) << "the parent's +z is the world's +x";
    Frames(10);
    EXPECT_NEAR(rb->position().x, 12.0f, 1e-3f);

    engine::Rigidbody* still = Body("Post", {0, 0, 0});
    auto* stay = still->gameObject()->AddComponent<MoveRB>();
    stay->StartPosition = stay->EndPosition = {-4, 1, 3};
    still->gameObject()->SetActive(true);
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        EXPECT_TRUE(still->position() == Vector3(-4, 1, 3));
    }
}

// 90 degrees per second about the body's own up axis: a quarter turn in one second, whatever the
// body's starting tilt.
TEST_F(BodyHelpersTest, RotateRBTurnsAtItsRateAboutTheBodysOwnAxes) {
    engine::Rigidbody* rb = Body("Bar", {0, 1, 0});
    const Quaternion tilt = Quaternion::Euler(90, 0, 0);
    rb->transform()->SetRotation(tilt);
    auto* rotate = rb->gameObject()->AddComponent<RotateRB>();
    rotate->RotateVelocity = {0, 90, 0};
    rb->gameObject()->SetActive(true);
    Frames(51);  // the last commanded turn is applied by the step after it
    const Quaternion expected = tilt * Quaternion::Euler(0, 90, 0);
    EXPECT_LT(Quaternion::Angle(rb->rotation(), expected), 2.5f);
    EXPECT_GT(Quaternion::Angle(rb->rotation(), tilt), 85.0f);

    engine::LogCapture log;
    engine::GameObject::Create("Windmill")->AddComponent<RotateRB>();
    engine::GameObject::Create("Door")->AddComponent<MoveRB>();
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"[Windmill.RotateRB] Without Rigidbody",
                                                      "[Door.MoveRB] Without Rigidbody"}));
}

}  // namespace
}  // namespace curbside
