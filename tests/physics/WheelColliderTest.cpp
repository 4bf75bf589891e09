// The wheel collider component: designer fields from scene files, inputs and lifecycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <nlohmann/json.hpp>

#include "engine/core/DataError.h"
#include "engine/core/ObjectBuilder.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelGroup.h"
#include "tests/physics/PhysicsTestSupport.h"

using namespace engine;

namespace {

class WheelColliderTest : public engine::testing::PhysicsTest {};

TEST_F(WheelColliderTest, ReadsItsDesignerFieldsFromSceneFiles) {
    auto node = nlohmann::json::parse(R"({
        "name": "Wheel",
        "components": [{
            "type": "WheelCollider", "radius": 0.31, "mass": 15, "suspensionDistance": 0.2,
            "center": [0, 0.1, 0], "forceAppPointDistance": 0.1, "wheelDampingRate": 1,
            "suspensionSpring": {"spring": 50000, "damper": 5000, "targetPosition": 0.4},
            "forwardFriction": {"extremumSlip": 0.15, "extremumValue": 1.1, "asymptoteSlip": 0.6,
                                "asymptoteValue": 0.9, "stiffness": 1.2},
            "sidewaysFriction": {"stiffness": 0.8}
        }]})");
    DataErrors errors("test");
    ObjectBuilder builder("test", errors);
    GameObject* go = builder.Build(node, "Wheel", &SceneManager::GetActiveScene(), nullptr);
    ASSERT_TRUE(errors.empty());
    ASSERT_NE(go, nullptr);
    auto* w = go->GetComponent<WheelCollider>();
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->radius(), 0.31f);
    EXPECT_FLOAT_EQ(w->mass(), 15.0f);
    EXPECT_FLOAT_EQ(w->suspensionDistance(), 0.2f);
    EXPECT_EQ(w->center(), Vector3(0, 0.1f, 0));
    EXPECT_FLOAT_EQ(w->forceAppPointDistance(), 0.1f);
    EXPECT_FLOAT_EQ(w->wheelDampingRate(), 1.0f);
    EXPECT_FLOAT_EQ(w->suspensionSpring().spring, 50000.0f);
    EXPECT_FLOAT_EQ(w->suspensionSpring().targetPosition, 0.4f);
    EXPECT_FLOAT_EQ(w->forwardFriction().extremumSlip, 0.15f);
    EXPECT_FLOAT_EQ(w->forwardFriction().stiffness, 1.2f);
    // Unnamed keys keep their defaults.
    EXPECT_FLOAT_EQ(w->sidewaysFriction().extremumSlip, WheelFrictionCurve::DefaultSideways().extremumSlip);
    EXPECT_FLOAT_EQ(w->sidewaysFriction().stiffness, 0.8f);
}

TEST_F(WheelColliderTest, IgnoresNonFiniteInputsAndNegativeBrakeTorque) {
    GameObject* go = GameObject::Create("Wheel");
    auto* w = go->AddComponent<WheelCollider>();
    w->SetMotorTorque(120.0f);
    w->SetMotorTorque(NAN);
    w->SetSteerAngle(10.0f);
    w->SetSteerAngle(INFINITY);
    w->SetBrakeTorque(-5.0f);
    EXPECT_FLOAT_EQ(w->motorTorque(), 120.0f);
    EXPECT_FLOAT_EQ(w->steerAngle(), 10.0f);
    EXPECT_FLOAT_EQ(w->brakeTorque(), 0.0f);
}

TEST_F(WheelColliderTest, DisabledWheelLeavesTheStepAndReportsNoGround) {
    Ground();
    Rigidbody* body = Box({0, 0.5f, 0}, {1, 0.2f, 2}, 300.0f);
    GameObject* wheel = GameObject::Create("Wheel", body->transform());
    auto* w = wheel->AddComponent<WheelCollider>();
    w->SetRadius(0.3f);
    Step(10);
    EXPECT_TRUE(w->isGrounded());
    EXPECT_EQ(WheelGroup::groupCount(), 1u);
    w->SetEnabled(false);
    WheelHit hit;
    EXPECT_FALSE(w->GetGroundHit(hit));
    EXPECT_FALSE(w->isGrounded());
    EXPECT_EQ(WheelGroup::groupCount(), 0u);
    w->SetEnabled(true);
    Step(1);
    EXPECT_TRUE(w->isGrounded());
}

}  // namespace

namespace {

// A rounded tyre on a body held at a lean: where it meets the ground and how far its suspension is
// pushed in, against a flat tread on the same body.
class WheelCrownTest : public engine::testing::PhysicsTest,
                       public ::testing::WithParamInterface<std::tuple<float, float>> {};

TEST_P(WheelCrownTest, ContactRollsOntoTheShoulderAndHoldsTheWheelHigher) {
    const auto [leanDegrees, crown] = GetParam();
    Ground();
    // Held still at a lean toward its right, the wheel object 0.45 m above the ground (measured
    // along the body's up): the suspension reaches it at every lean tried.
    Rigidbody* body = Box({0, 2, 0}, {0.2f, 0.2f, 1}, 200.0f);
    body->SetIsKinematic(true);
    const Quaternion lean = Quaternion::AngleAxis(-leanDegrees, Vector3::forward());
    const Vector3 up = lean * Vector3::up();
    GameObject* wheel = GameObject::Create("Wheel", body->transform());
    auto* w = wheel->AddComponent<WheelCollider>();
    w->SetRadius(0.3f);
    w->SetSuspensionDistance(0.3f);
    w->SetCrownRadius(crown);
    body->SetPosition({0, 0.45f * std::cos(leanDegrees * Mathf::Deg2Rad), 0});
    body->SetRotation(lean);
    Step(2);

    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    const Vector3 origin = wheel->transform()->position();
    const float c = std::cos(leanDegrees * Mathf::Deg2Rad);
    const float line = origin.y / c;  // along the suspension line to the ground plane
    const float expected = line - crown * (1.0f / c - 1.0f);
    Vector3 centre;
    Quaternion rotation;
    w->GetWorldPose(centre, rotation);
    EXPECT_NEAR((origin - centre).magnitude(), std::clamp(expected - 0.3f, 0.0f, 0.3f), 1e-4f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f) << "the contact is on the ground";
    // Leaning right, the contact sits right of where the suspension line meets the ground (where
    // a thin disc would touch) by crown × tan(lean).
    const Vector3 foot = origin - up * line;
    EXPECT_NEAR(hit.point.x - foot.x, crown * std::tan(leanDegrees * Mathf::Deg2Rad), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Leans, WheelCrownTest,
                         ::testing::Combine(::testing::Values(0.0f, 30.0f, 50.0f), ::testing::Values(0.0f, 0.07f)));

}  // namespace
