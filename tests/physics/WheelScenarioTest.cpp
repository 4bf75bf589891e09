// A plain 1,200 kg box on four wheel colliders, driven by hand: how the wheels hold, brake, corner
// and drive compared with what the friction allows. No game code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;
constexpr float kG = 9.81f;
constexpr float kMass = 1200.0f;
constexpr float kRadius = 0.35f;
constexpr float kHalfTrack = 0.8f;
constexpr float kHalfBase = 1.3f;
// Resting height of the body's origin (its centre of mass) above flat ground: the wheel centre
// sits half way down its 0.3 m travel and the tyre below it.
constexpr float kRideHeight = 0.15f + kRadius;

// A road tyre with peak friction 1.
WheelFrictionCurve RoadForward() {
    return {0.2f, 1.0f, 0.8f, 0.8f, 1.0f};
}
WheelFrictionCurve RoadSideways() {
    return {0.2f, 1.0f, 0.5f, 0.8f, 1.0f};
}

enum Corner { FL, FR, RL, RR };

class WheelScenarioTest : public engine::testing::PhysicsTest {
protected:
    GameObject* ground = nullptr;
    GameObject* car = nullptr;
    Rigidbody* body = nullptr;
    WheelCollider* wheels[4] = {};

    void TearDown() override {
        Clear();
        PhysicsTest::TearDown();
    }
    // Removes everything the test built, for tests that run a scene more than once.
    void Clear() {
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) DestroyImmediate(*it);
        created_.clear();
    }

    GameObject* Track(GameObject* g) {
        created_.push_back(g);
        return g;
    }

    // A static slab whose top face passes through `top`, tilted by `pitchDeg` about x.
    GameObject* MakeGround(float pitchDeg = 0.0f, Vector3 top = Vector3::zero()) {
        ground = Track(GameObject::Create("Ground"));
        Quaternion q = Quaternion::AngleAxis(pitchDeg, Vector3::right());
        ground->transform()->SetRotation(q);
        ground->transform()->SetPosition(top - q * Vector3(0, 0.5f, 0));
        auto* box = ground->AddComponent<BoxCollider>();
        box->SetSize({2000, 1, 2000});
        return ground;
    }

    void MakeCar(Vector3 position, Quaternion rotation = Quaternion::identity(), int substeps = 100) {
        car = Track(GameObject::Create("Car"));
        car->transform()->SetPosition(position);
        car->transform()->SetRotation(rotation);
        auto* box = car->AddComponent<BoxCollider>();
        box->SetSize({1.8f, 0.6f, 4.2f});
        box->SetCenter({0, 0.25f, 0});
        body = car->AddComponent<Rigidbody>();
        body->SetMass(kMass);
        body->SetCenterOfMass(Vector3::zero());
        const Vector3 corners[4] = {{-kHalfTrack, 0, kHalfBase},
                                    {kHalfTrack, 0, kHalfBase},
                                    {-kHalfTrack, 0, -kHalfBase},
                                    {kHalfTrack, 0, -kHalfBase}};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = GameObject::Create("Wheel", car->transform());
            w->transform()->SetLocalPosition(corners[i]);
            WheelCollider* wc = w->AddComponent<WheelCollider>();
            wc->SetRadius(kRadius);
            wc->SetMass(20.0f);
            wc->SetSuspensionDistance(0.3f);
            wc->SetSuspensionSpring({35000.0f, 4500.0f, 0.5f});
            wc->SetForwardFriction(RoadForward());
            wc->SetSidewaysFriction(RoadSideways());
            wc->ConfigureVehicleSubsteps(40.0f, substeps, substeps);
            wheels[i] = wc;
        }
    }

    // Steps the world, failing on the first non-finite state.
    void Run(float seconds) {
        int steps = int(std::lround(seconds / kDt));
        for (int i = 0; i < steps; ++i) {
            PhysicsWorld::Instance().Step(kDt);
            ASSERT_TRUE(body->position().IsFinite() && body->velocity().IsFinite() &&
                        body->angularVelocity().IsFinite())
                << "step " << i;
            for (auto* w : wheels) ASSERT_TRUE(std::isfinite(w->rpm()));
        }
    }

    void SetBrakes(float front, float rear) {
        wheels[FL]->SetBrakeTorque(front), wheels[FR]->SetBrakeTorque(front);
        wheels[RL]->SetBrakeTorque(rear), wheels[RR]->SetBrakeTorque(rear);
    }
    void SetMotor(float rearEach) {
        wheels[RL]->SetMotorTorque(rearEach), wheels[RR]->SetMotorTorque(rearEach);
    }
    float Upright() const { return Vector3::Dot(body->rotation() * Vector3::up(), Vector3::up()); }

private:
    std::vector<GameObject*> created_;
};

// At rest on flat ground the car settles and then stays put, at both sub-step counts the game uses.
TEST_F(WheelScenarioTest, SettlesOnFlatGroundAndDoesNotCreep) {
    for (int substeps : {20, 100}) {
        SCOPED_TRACE(substeps);
        MakeGround();
        MakeCar({0, kRideHeight + 0.1f, 0}, Quaternion::identity(), substeps);
        Run(2.0f);
        EXPECT_LT(body->velocity().magnitude(), 0.01f);
        EXPECT_LT(body->angularVelocity().magnitude(), 0.01f);
        // Sits at the suspension's target position.
        EXPECT_NEAR(body->position().y, kRideHeight, 0.01f);
        for (auto* w : wheels) {
            EXPECT_TRUE(w->isGrounded());
            EXPECT_NEAR(w->sprungMass(), kMass / 4, 1.0f);
        }
        Vector3 settled = body->position();
        Run(10.0f);
        EXPECT_LT(Vector3::Distance(body->position(), settled), 0.01f);
        Clear();
    }
}

TEST_F(WheelScenarioTest, BrakedCarHoldsOnAFifteenPercentSlope) {
    const float pitch = -std::atan(0.15f) * Mathf::Rad2Deg;  // rises toward +z
    MakeGround(pitch);
    Quaternion q = Quaternion::AngleAxis(pitch, Vector3::right());
    MakeCar(q * Vector3(0, kRideHeight + 0.05f, 0), q);
    SetBrakes(600.0f, 600.0f);
    Run(2.0f);
    Vector3 settled = body->position();
    Run(10.0f);
    EXPECT_LT(Vector3::Distance(body->position(), settled), 0.05f);
    EXPECT_GT(Upright(), 0.98f);
    for (auto* w : wheels) EXPECT_EQ(w->rpm(), 0.0f);
}

// Braking as hard as the tyres allow: a plain anti-lock loop on the reported slip keeps each wheel
// near its grip peak, so the stop shows how much of the peak friction the wheels pass.
TEST_F(WheelScenarioTest, BrakesFromHundredKphWithinWhatThePeakFrictionAllows) {
    for (int substeps : {20, 100}) {
        SCOPED_TRACE(substeps);
        MakeGround();
        MakeCar({0, kRideHeight, 0}, Quaternion::identity(), substeps);
        Run(0.5f);
        body->SetVelocity({0, 0, 100.0f / 3.6f});
        Run(1.0f);  // the wheels pick up the road speed
        const float v0 = body->velocity().magnitude();
        const float start = body->position().z;
        const float ideal = v0 * v0 / (2.0f * 1.0f * kG);
        const float peakSlip = RoadForward().extremumSlip;
        float torque[4] = {3000, 3000, 3000, 3000};
        for (int i = 0; i < 1000 && body->velocity().magnitude() > 0.05f; ++i) {
            for (int k = 0; k < 4; ++k) {
                WheelHit hit;
                wheels[k]->GetGroundHit(hit);
                torque[k] = hit.forwardSlip < -peakSlip ? torque[k] * 0.7f
                                                        : std::min(torque[k] * 1.1f + 50.0f, 3000.0f);
                wheels[k]->SetBrakeTorque(torque[k]);
            }
            Run(kDt);
        }
        const float distance = body->position().z - start;
        EXPECT_GE(distance, 0.9f * ideal);
        EXPECT_LE(distance, 1.25f * ideal);
        EXPECT_LT(body->velocity().magnitude(), 0.05f);
        EXPECT_GT(Upright(), 0.98f);
        EXPECT_LT(std::fabs(body->position().x), 0.5f);  // straight
        Clear();
    }
}

// Brakes far beyond the grip: the wheels lock, show rpm 0 and the car slides on the sliding
// friction of the tyre.
TEST_F(WheelScenarioTest, LockedWheelsShowRpmZeroAndSlideOnTheAsymptote) {
    MakeGround();
    MakeCar({0, kRideHeight, 0});
    Run(0.5f);
    body->SetVelocity({0, 0, 25.0f});
    Run(1.0f);
    const float v0 = body->velocity().magnitude();
    const float start = body->position().z;
    SetBrakes(6000.0f, 6000.0f);
    Run(0.5f);
    for (auto* w : wheels) {
        EXPECT_EQ(w->rpm(), 0.0f);
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_LT(hit.forwardSlip, -RoadForward().asymptoteSlip);
    }
    for (int i = 0; i < 1000 && body->velocity().magnitude() > 0.05f; ++i) Run(kDt);
    const float sliding = v0 * v0 / (2.0f * RoadForward().asymptoteValue * kG);
    const float distance = body->position().z - start;
    EXPECT_GE(distance, 0.9f * sliding);
    EXPECT_LE(distance, 1.1f * sliding);
}

// Steering fixed, speed raised slowly by the rear wheels: the steady lateral acceleration levels
// off near μ·g, and at half the sideways stiffness near half of it.
TEST_F(WheelScenarioTest, CorneringGripFollowsFrictionAndSidewaysStiffness) {
    for (float stiffness : {1.0f, 0.5f}) {
        SCOPED_TRACE(stiffness);
        MakeGround();
        MakeCar({0, kRideHeight, 0});
        for (auto* w : wheels) {
            WheelFrictionCurve c = w->sidewaysFriction();
            c.stiffness = stiffness;
            w->SetSidewaysFriction(c);
        }
        wheels[FL]->SetSteerAngle(8.0f);
        wheels[FR]->SetSteerAngle(8.0f);
        Run(0.5f);
        body->SetVelocity({0, 0, 4.0f});
        float target = 4.0f, best = 0.0f;
        std::vector<float> window;
        Vector3 lastVelocity = body->velocity();
        for (int i = 0; i < 2500 && target < 25.0f; ++i) {
            target += 0.2f * kDt;
            float speed = body->velocity().magnitude();
            SetMotor(std::clamp((target - speed) * 2000.0f, -400.0f, 800.0f));
            Run(kDt);
            Vector3 v = body->velocity();
            Vector3 a = (v - lastVelocity) / kDt;
            lastVelocity = v;
            Vector3 dir = Vector3(v.x, 0, v.z).normalized();
            Vector3 lateral = Vector3(a.x, 0, a.z) - dir * Vector3::Dot(a, dir);
            window.push_back(lateral.magnitude());
            if (window.size() > 25)
                window.erase(window.begin());
            float mean = 0;
            for (float x : window) mean += x / float(window.size());
            if (window.size() == 25)
                best = std::max(best, mean);
        }
        const float limit = stiffness * 1.0f * kG;
        EXPECT_GE(best, 0.75f * limit);
        EXPECT_LE(best, 1.05f * limit);
        Clear();
    }
}

TEST_F(WheelScenarioTest, DrivenWheelsRollWithTheGroundUntilTooMuchTorqueSpinsThem) {
    MakeGround();
    MakeCar({0, kRideHeight, 0});
    Run(0.5f);
    SetMotor(150.0f);  // about 0.7 m/s²
    Run(6.0f);
    for (Corner c : {RL, RR}) {
        WheelHit hit;
        ASSERT_TRUE(wheels[c]->GetGroundHit(hit));
        float ground = Vector3::Dot(body->GetPointVelocity(hit.point), hit.forwardDir);
        float surface = wheels[c]->angularVelocity() * kRadius;
        ASSERT_GT(ground, 2.0f);
        EXPECT_LT(std::fabs(hit.forwardSlip), RoadForward().extremumSlip);
        EXPECT_NEAR(surface, ground, 0.03f * ground);
        EXPECT_GT(hit.forwardSlip, 0.0f);  // driving
        EXPECT_NEAR(hit.sidewaysSlip, 0.0f, 1e-3f);
    }
    // Far more torque than the rear tyres can pass.
    SetMotor(3000.0f);
    Run(0.5f);
    for (Corner c : {RL, RR}) {
        WheelHit hit;
        ASSERT_TRUE(wheels[c]->GetGroundHit(hit));
        EXPECT_GT(hit.forwardSlip, RoadForward().asymptoteSlip);
    }
    EXPECT_GT(Upright(), 0.95f);
}

TEST_F(WheelScenarioTest, AirborneWheelsReportNoGroundAndNoSlip) {
    MakeGround();
    MakeCar({0, 20.0f, 0});
    SetMotor(100.0f);
    Run(0.5f);
    for (auto* w : wheels) {
        EXPECT_FALSE(w->isGrounded());
        WheelHit hit;
        EXPECT_FALSE(w->GetGroundHit(hit));
        EXPECT_EQ(hit.forwardSlip, 0.0f);
        EXPECT_EQ(hit.sidewaysSlip, 0.0f);
        EXPECT_EQ(hit.collider.get(), nullptr);
        // Hangs at full extension.
        Vector3 p;
        Quaternion q;
        w->GetWorldPose(p, q);
        EXPECT_NEAR(p.y, w->transform()->position().y - 0.3f, 1e-3f);
    }
    EXPECT_GT(wheels[RL]->rpm(), 0.0f);  // the driven wheels spin up freely
    EXPECT_EQ(wheels[FL]->rpm(), 0.0f);
}

TEST_F(WheelScenarioTest, ReportsTheGroundColliderAndPoseAndIgnoresTriggers) {
    MakeGround();
    // A trigger volume the car stands in must not hold it up.
    GameObject* zone = Track(GameObject::Create("Zone"));
    zone->transform()->SetPosition({0, 0.2f, 0});
    auto* trigger = zone->AddComponent<BoxCollider>();
    trigger->SetSize({10, 0.4f, 10});
    trigger->SetIsTrigger(true);
    MakeCar({0, kRideHeight, 0});
    wheels[FL]->SetSteerAngle(30.0f);
    Run(1.0f);
    WheelHit hit;
    ASSERT_TRUE(wheels[FL]->GetGroundHit(hit));
    EXPECT_EQ(hit.collider.get(), ground->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.force, kMass * kG / 4, 0.05f * kMass * kG / 4);
    // Steered 30° to the right: forward turns toward +x, sideways stays in the ground plane.
    EXPECT_NEAR(hit.forwardDir.x, 0.5f, 0.02f);
    EXPECT_NEAR(hit.forwardDir.z, std::sqrt(0.75f), 0.02f);
    EXPECT_NEAR(Vector3::Dot(hit.sidewaysDir, hit.normal), 0.0f, 1e-4f);

    Vector3 p;
    Quaternion q;
    wheels[FL]->GetWorldPose(p, q);
    EXPECT_NEAR(p.y, kRadius, 0.01f);  // the wheel centre one radius above the road
    Vector3 f = q * Vector3::forward();
    EXPECT_NEAR(std::atan2(f.x, f.z) * Mathf::Rad2Deg, 30.0f, 0.5f);  // parked: the spin is zero
}

// A braked car parked on a kinematic carrier moving sideways at 2 m/s rides along with it.
TEST_F(WheelScenarioTest, KinematicCarrierCarriesAParkedCar) {
    MakeGround();
    GameObject* carrier = Track(GameObject::Create("Carrier"));
    carrier->transform()->SetPosition({0, 0.25f, 0});
    carrier->AddComponent<BoxCollider>()->SetSize({10, 0.5f, 10});
    auto* carrierBody = carrier->AddComponent<Rigidbody>();
    carrierBody->SetIsKinematic(true);
    MakeCar({0, 0.5f + kRideHeight, 0});
    SetBrakes(1000.0f, 1000.0f);
    Run(1.0f);
    Vector3 at = carrierBody->position();
    auto move = [&](float seconds) {
        for (int i = 0; i < int(std::lround(seconds / kDt)); ++i) {
            at += Vector3(2.0f * kDt, 0, 0);
            carrierBody->MovePosition(at);
            Run(kDt);
        }
    };
    move(0.5f);  // the tyres take the car up to the carrier's speed
    const float offset = body->position().x - carrierBody->position().x;
    move(1.5f);
    EXPECT_NEAR(body->velocity().x, 2.0f, 0.05f);
    EXPECT_NEAR(body->position().x - carrierBody->position().x, offset, 0.01f);
    EXPECT_GT(Upright(), 0.98f);
}

// A car driving off on a free slab (on frictionless ground) pushes the slab back as hard as it
// pushes itself forward.
TEST_F(WheelScenarioTest, DynamicGroundTakesTheReaction) {
    GameObject* floor = MakeGround();
    floor->GetComponent<BoxCollider>()->SetFriction(0.0f);
    GameObject* slab = Track(GameObject::Create("Slab"));
    slab->transform()->SetPosition({0, 0.25f, 0});
    auto* slabBox = slab->AddComponent<BoxCollider>();
    slabBox->SetSize({20, 0.5f, 40});
    slabBox->SetFriction(0.0f);
    auto* slabBody = slab->AddComponent<Rigidbody>();
    slabBody->SetMass(4000.0f);
    MakeCar({0, 0.5f + kRideHeight, 0});
    Run(1.0f);
    const float carZ = body->position().z, slabZ = slabBody->position().z;
    SetMotor(300.0f);
    Run(2.0f);
    float carV = body->velocity().z, slabV = slabBody->velocity().z;
    EXPECT_GT(carV, 0.5f);
    EXPECT_LT(slabV, -0.1f);
    // Momentum is conserved between the two: the wheels push the slab back.
    EXPECT_NEAR(kMass * carV + 4000.0f * slabV, 0.0f, 0.05f * kMass * carV);
    EXPECT_GT(body->position().z, carZ);
    EXPECT_LT(slabBody->position().z, slabZ);
}

}  // namespace
