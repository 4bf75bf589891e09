// The first car in the vehicle test scene: standing, rolling, sliding, surfaces, its extent, a reset
// from its roof and a wheel lost to damage and restored.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/physics/ForceMode.h"
#include "tests/scenarios/VehicleScenarioFixture.h"

namespace curbside::scenarios {
namespace {

using engine::Quaternion;
using engine::Vector3;

engine::Vector3 Flat(engine::Vector3 v) {
    return {v.x, 0.0f, v.z};
}

TEST_F(VehicleScenario, CarSettlesOnItsWheels) {
    Seconds(2.0f);
    EXPECT_TRUE(car->VehicleIsGrounded);
    EXPECT_TRUE(AllWheelsGrounded());
    EXPECT_LT(car->CurrentSpeed, 0.05f);
    EXPECT_EQ(car->VehicleDirection(), 0);
    EXPECT_EQ(car->VelocityAngle, 0.0f);
    // Upright, riding on the springs near the middle of their travel, tyres on the asphalt.
    EXPECT_LT(Vector3::Angle(car->transform()->up(), Vector3::up()), 1.0f);
    EXPECT_NEAR(car->transform()->position().y, 0.0f, 0.06f);
    for (Wheel* w : wheels) {
        EXPECT_GT(w->SuspensionPos, 0.2f) << w->name();
        EXPECT_LT(w->SuspensionPos, 0.8f) << w->name();
        EXPECT_NEAR(w->HitPoint.y, 0.0f, 0.02f) << w->name();
        EXPECT_EQ(w->CurrentGroundConfig()->GroundType, GroundType::Asphalt) << w->name();
        EXPECT_EQ(w->WheelTemperature, 0.0f) << w->name();
    }
    // The models have come down onto the physics pose of their wheels.
    for (Wheel* w : wheels) {
        Vector3 pose;
        Quaternion rotation;
        w->WheelCollider()->GetWorldPose(pose, rotation);
        EXPECT_LT(Vector3::Distance(w->WheelView->position(), pose), 0.01f) << w->name();
    }
}

TEST_F(VehicleScenario, PushedItRollsAndReportsSpeedAngleAndDirection) {
    Seconds(1.0f);
    engine::Transform* t = car->transform();

    // A shove forward: it rolls on, the wheels turn with it.
    rb->AddForce(t->forward() * (rb->mass() * 6.0f), engine::ForceMode::Impulse);
    Seconds(1.0f);
    EXPECT_GT(car->CurrentSpeed, 5.0f);
    EXPECT_LT(car->CurrentSpeed, 6.1f);
    EXPECT_NEAR(car->VelocityAngle, 0.0f, 1.0f);
    EXPECT_EQ(car->VehicleDirection(), 1);
    EXPECT_NEAR(car->SpeedInHour(), car->CurrentSpeed * 3.6f, 1e-3f);
    const float rollingRpm = car->CurrentSpeed / (2 * engine::Mathf::PI * wheels[0]->Radius()) * 60.0f;
    for (Wheel* w : wheels) EXPECT_NEAR(w->RPM(), rollingRpm, rollingRpm * 0.05f) << w->name();

    // Knocked sideways to the right: for that step it slides straight sideways.
    rb->SetVelocity(t->right() * 4.0f);
    Frames(1);
    EXPECT_NEAR(car->VelocityAngle, 90.0f, 2.0f);
    EXPECT_NEAR(car->PrevVelocityAngle, 0.0f, 1.0f);
    // The tyres scrub the slide off.
    Seconds(1.5f);
    EXPECT_LT(car->CurrentSpeed, 1.0f);

    // Pushed backward, it reverses.
    rb->AddForce(-t->forward() * (rb->mass() * 3.0f), engine::ForceMode::Impulse);
    Frames(5);
    EXPECT_GT(car->CurrentSpeed, 1.0f);
    EXPECT_NEAR(car->VelocityAngle, -180.0f, 1.0f);
    EXPECT_EQ(car->VehicleDirection(), -1);
}

TEST_F(VehicleScenario, EachSurfaceSetsItsOwnTyreStiffness) {
    struct Case {
        const char* area;
        Vector3 at;
        GroundType type;
    };
    const Case cases[] = {
        {"sand", {-60, 0.02f, 0}, GroundType::Sand},
        {"ground", {60, 0.02f, 0}, GroundType::Ground},
        {"asphalt", {0, 0.02f, 0}, GroundType::Asphalt},
    };
    ASSERT_LT(Stiffness(GroundType::Sand), Stiffness(GroundType::Ground));
    ASSERT_LT(Stiffness(GroundType::Ground), Stiffness(GroundType::Asphalt));
    for (const Case& c : cases) {
        PlaceCar(c.at);
        Seconds(1.0f);
        for (Wheel* w : wheels) {
            ASSERT_TRUE(w->IsGrounded()) << c.area;
            EXPECT_EQ(w->CurrentGroundConfig()->GroundType, c.type) << c.area << " " << w->name();
            // Standing still, the forward slip is far below the grip peak: full side grip of the surface.
            EXPECT_FLOAT_EQ(w->WheelCollider()->sidewaysFriction().stiffness, Stiffness(c.type)) << c.area;
            EXPECT_FLOAT_EQ(w->WheelCollider()->forwardFriction().stiffness, Stiffness(c.type)) << c.area;
        }
    }
}

TEST_F(VehicleScenario, BoundsAndSizeFitTheBody) {
    // The body renderer's box, in the car's frame (the car stands unturned at the origin).
    engine::Transform* body = car->transform()->Find("Body");
    ASSERT_NE(body, nullptr);
    const engine::Bounds b = body->GetComponent<engine::MeshRenderer>()->bounds();
    const engine::Bounds& v = car->Bounds;
    // Length and height are the body's; the tyres sit inside its width and reach the ground.
    EXPECT_NEAR(v.size.z, b.size.z, 0.01f);
    EXPECT_NEAR(v.size.x, b.size.x, 0.01f);
    EXPECT_NEAR(v.max().y, b.max().y - car->transform()->position().y, 0.01f);
    EXPECT_NEAR(v.min().y, 0.0f, 0.03f);
    EXPECT_NEAR(v.center.x, 0.0f, 0.01f);
    EXPECT_NEAR(v.center.z, 0.0f, 0.05f);
    EXPECT_NEAR(car->Size, 4.2f, 0.02f);
    EXPECT_FLOAT_EQ(car->Size, v.size.z);
    ASSERT_EQ(car->BaseViews.size(), 1u);
    EXPECT_EQ(car->BaseViews[0]->transform(), body);
    EXPECT_TRUE(car->COM && car->COM->parent() == car->transform());
    EXPECT_TRUE(rb->centerOfMass() == car->COM->localPosition());
    EXPECT_TRUE(car->FirstPersonCameraPos);

    // AI drivers see a trigger box of exactly that extent on their layer.
    engine::Transform* ai = car->transform()->Find("Collider for AI detection");
    ASSERT_NE(ai, nullptr);
    auto* box = ai->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    EXPECT_TRUE(box->size() == v.size);
    EXPECT_TRUE(box->center() == v.center);
}

TEST_F(VehicleScenario, ResetFromTheRoofLeavesItUprightTwoMetresHigherSameHeading) {
    PlaceCar({0, 1.6f, 0}, Quaternion::Euler(0, 35, 180));
    Seconds(2.5f);
    engine::Transform* t = car->transform();
    ASSERT_LT(Vector3::Dot(t->up(), Vector3::up()), -0.9f) << "lying on its roof";
    EXPECT_FALSE(car->VehicleIsGrounded);
    const Vector3 before = t->position();
    const Vector3 heading = Flat(t->forward()).normalized();

    car->ResetVehicle();
    EXPECT_TRUE(t->position() == before + Vector3(0, 2, 0));
    EXPECT_LT(Vector3::Angle(t->up(), Vector3::up()), 0.01f);
    EXPECT_LT(Vector3::Angle(t->forward(), heading), 0.5f);
    EXPECT_TRUE(rb->velocity() == Vector3::zero());
    EXPECT_TRUE(rb->angularVelocity() == Vector3::zero());

    // It drops back onto its wheels.
    Seconds(2.5f);
    EXPECT_TRUE(AllWheelsGrounded());
    EXPECT_LT(Vector3::Angle(t->up(), Vector3::up()), 2.0f);
    EXPECT_LT(Vector3::Angle(Flat(t->forward()), heading), 2.0f);
}

TEST_F(VehicleScenario, WheelLostToDamageFallsOffAndRestoreBringsItBack) {
    Seconds(1.5f);
    Wheel& w = *wheels[0];
    engine::Transform* view = w.WheelView;
    ASSERT_NE(view, nullptr);

    w.SetDamage(w.Health + 1.0f);
    ASSERT_TRUE(w.IsDead());
    EXPECT_EQ(view->parent(), nullptr);
    auto* loose = view->GetComponent<engine::Rigidbody>();
    ASSERT_NE(loose, nullptr);
    EXPECT_FALSE(loose->isKinematic());
    EXPECT_FLOAT_EQ(loose->mass(), w.WheelCollider()->mass());
    Seconds(1.0f);
    EXPECT_FALSE(w.IsGrounded());
    EXPECT_FALSE(w.enabled());
    EXPECT_TRUE(car->VehicleIsGrounded);  // on its other three
    for (std::size_t i = 1; i < 4; ++i) EXPECT_TRUE(wheels[i]->IsGrounded());
    // The wheel lies on the ground where it came off.
    EXPECT_NEAR(view->position().y, w.Radius(), 0.05f);

    // A free body: the car lifted away and set down 4 m back leaves it lying there.
    const Vector3 lying = view->position();
    PlaceCar(car->transform()->position() + Vector3(0, 0.3f, -4.0f));
    Seconds(1.0f);
    EXPECT_LT(Vector3::Distance(view->position(), lying), 0.1f);
    EXPECT_GT(Vector3::Distance(view->position(), w.transform()->position()), 3.0f);
    EXPECT_FALSE(w.IsGrounded());

    w.RestoreObject();
    EXPECT_EQ(view->parent(), w.transform());
    // The model is pulled home within a few frames.
    int frames = 0;
    Vector3 pose;
    Quaternion rotation;
    for (; frames < 40; ++frames) {
        Frames(1);
        w.WheelCollider()->GetWorldPose(pose, rotation);
        if (Vector3::Distance(view->position(), pose) < 0.01f)
            break;
    }
    EXPECT_LE(frames, 20);  // 4 m at 0.3 of the way per frame
    EXPECT_EQ(view->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_FALSE(view->GetComponent<engine::MeshCollider>()->enabled());
    Seconds(1.5f);
    EXPECT_TRUE(AllWheelsGrounded());
    EXPECT_LT(Vector3::Angle(car->transform()->up(), Vector3::up()), 1.0f);
}

}  // namespace
}  // namespace curbside::scenarios
