// The wheel collider component: designer fields from scene files, inputs and lifecycle.
#include <gtest/gtest.h>

#include <cmath>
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
