/*
 * Exercises a vehicle controller through its public fields, events and methods: motion readings,
 * measurements taken at creation, visibility polling, collision events, reset, restore and
 * component lookup. Where one step or one formula is enough, a test calls FixedUpdate by hand or
 * writes the fields directly; where physics, rendering or elapsed time matters, it runs frames.
 * Tests that check creation set everything up on an inactive object first, since activation
 * triggers the measuring.
 */
#include "src/vehicles/VehicleController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/LogCapture.h"
#include "engine/math/Mathf.h"
#include "src/foundation/B.h"
#include "src/vehicles/IVehicleDamageController.h"
#include "tests/src/vehicles/VehicleTestCar.h"

namespace curbside {
namespace {

using engine::Quaternion;
using engine::Vector3;
using testing::TestCar;

class VehicleControllerTest : public testing::VehicleTest {};

// Needs no engine or car, because the angle comes from a static function of the local velocity.
// Height is left out: {2, 7, 2} gives 45 degrees from x and z alone, and a pure fall has no
// horizontal part, so it gives 0.
TEST(VehicleVelocityAngle, SignedAngleOfTheHorizontalVelocity) {
    struct Case {
        const char* what;
        Vector3 localVelocity;
        float angle;
    };
    const Case cases[] = {
        {"creeping at 0.05 m/s counts as standing", {0.05f, 0, 0}, 0},
        {"just under 0.1 m/s", {0, 0, 0.099f}, 0},
        {"straight ahead", {0, 0, 12}, 0},
        {"sliding right", {5, 0, 0}, 90},
        {"sliding left", {-5, 0, 0}, -90},
        {"reversing straight gives -180, never +180", {0, 0, -3}, -180},
        {"falling straight down", {0, -15, 0}, 0},
        {"forward and right", {2, 7, 2}, 45},
        {"backward and left", {-2, 0, -2}, -135},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(VehicleController::VelocityAngleOf(c.localVelocity), c.angle, 1e-3f) << c.what;
}

// With the nose along +x, the car's right is world -z, so {0, 0, -6} is a slide of +90 degrees.
// Adding 1 m/s backwards turns it further by atan(1/6) = 9.46 degrees, hence 99.46.
TEST_F(VehicleControllerTest, StepMeasuresSpeedAngleAndDirectionInTheVehiclesFrame) {
    // Turned 90° to the right: its nose points along world +x.
    TestCar car = BuildCar({0, 20, 0}, Quaternion::Euler(0, 90, 0));
    car.rb->SetUseGravity(false);
    struct Case {
        const char* what;
        Vector3 worldVelocity;
        float angle;
        int direction;
    };
    const Case cases[] = {
        {"forward", {10, 0, 0}, 0, 1},
        {"sliding right", {0, 0, -6}, 90, 0},  // exactly sideways: the direction is rounding's call
        {"sliding right and back", {-1, 0, -6}, 99.46f, -1},
        {"sliding left and forward", {1, 0, 6}, -80.54f, 1},
        {"reversing", {-4, 0, 0}, -180, -1},
        {"slower than 1 m/s has no direction", {0.9f, 0, 0}, 0, 0},
        {"barely moving", {0, 0, 0.05f}, 0, 0},
        {"falling straight down", {0, -8, 0}, 0, 1},
    };
    // Starts from whatever angle the car holds after creation, so the first case can check the
    // hand-over too.
    float previous = car.vehicle->VelocityAngle;
    for (const Case& c : cases) {
        car.rb->SetVelocity(c.worldVelocity);
        car.rb->SetAngularVelocity(Vector3::zero());
        // Called directly, so no physics step runs in between and the velocity just set is what
        // gets measured.
        car.vehicle->FixedUpdate();
        // Speed includes the vertical part, unlike the angle. That is why the fall at 8 m/s has
        // angle 0 and yet direction 1.
        EXPECT_NEAR(car.vehicle->CurrentSpeed, c.worldVelocity.magnitude(), 1e-4f) << c.what;
        EXPECT_NEAR(car.vehicle->VelocityAngle, c.angle, 0.01f) << c.what;
        // At exactly sideways a tiny rounding error decides between forward and backward, so the
        // direction is left unchecked there.
        if (std::abs(std::abs(c.angle) - 90.0f) > 0.1f) {
            EXPECT_EQ(car.vehicle->VehicleDirection(), c.direction) << c.what;
        }
        // Compared exactly, since the step must carry the old angle over as it is before storing
        // the new one.
        EXPECT_EQ(car.vehicle->PrevVelocityAngle, previous) << c.what;
        previous = car.vehicle->VelocityAngle;
    }
}

// Pins both edges: 1 m/s already has a direction, and an angle of exactly 90 to either side
// already counts as backward. Below 1 m/s the result is 0 whatever the angle.
TEST_F(VehicleControllerTest, DirectionSplitsAtOneMetrePerSecondAndNinetyDegrees) {
    TestCar car = BuildCar();
    struct Case {
        float speed, angle;
        int direction;
    };
    const Case cases[] = {{0.99f, 0, 0},  {0.99f, -180, 0}, {1, 0, 1},    {5, 89.9f, 1},
                          {5, -89.9f, 1}, {5, 90, -1},      {5, -90, -1}, {5, -180, -1}};
    for (const Case& c : cases) {
        // No step is needed after these writes, because VehicleDirection works from the two fields
        // at the time of the call.
        car.vehicle->CurrentSpeed = c.speed;
        car.vehicle->VelocityAngle = c.angle;
        EXPECT_EQ(car.vehicle->VehicleDirection(), c.direction) << c.speed << " m/s at " << c.angle;
    }
}

TEST_F(VehicleControllerTest, SpeedInHourFollowsTheMeasurementSystem) {
    TestCar car = BuildCar();
    car.vehicle->CurrentSpeed = 10.0f;
    ASSERT_NE(B::GameSettings(), nullptr);
    // Switched on the same car between two calls, so the unit has to be looked up when the speed
    // is asked for: 10 m/s is 10 × 3.6 = 36 km/h, or 10 × 2.236936 mph.
    B::GameSettings()->EnumMeasurementSystem = MeasurementSystem::KM;
    EXPECT_FLOAT_EQ(car.vehicle->SpeedInHour(), 36.0f);
    B::GameSettings()->EnumMeasurementSystem = MeasurementSystem::Mile;
    EXPECT_FLOAT_EQ(car.vehicle->SpeedInHour(), 22.36936f);
}

TEST_F(VehicleControllerTest, CreationMeasuresBoundsInTheVehiclesOwnAxes) {
    // Placed and turned arbitrarily: the box must still come out in the car's own frame.
    TestCar car = BuildCar({5, 0.05f, -3}, Quaternion::Euler(0, 37, 0));
    VehicleController& v = *car.vehicle;
    // Body 1.8 × 0.9 × 4.2 centred 0.75 up; the tyres (0.22 wide, radius 0.33) stick out sideways
    // and reach below the body.
    const float halfWidth = 0.8f + 0.11f;
    // The tyres decide the width: 2 × 0.91 = 1.82 m, against 1.8 m for the body. A box measured in
    // world axes would come out wider at a 37 degree heading.
    EXPECT_NEAR(v.Bounds.size.x, 2 * halfWidth, 1e-3f);
    EXPECT_NEAR(v.Bounds.size.z, 4.2f, 1e-3f);
    // From 0.27 to 1.2 m, which gives a height of 0.93 and a centre at 0.735.
    const float bottom = 0.6f - kRadius, top = 0.75f + 0.45f;
    EXPECT_NEAR(v.Bounds.size.y, top - bottom, 1e-3f);
    EXPECT_NEAR(v.Bounds.center.x, 0.0f, 1e-3f);
    EXPECT_NEAR(v.Bounds.center.y, (top + bottom) * 0.5f, 1e-3f);
    EXPECT_NEAR(v.Bounds.center.z, 0.0f, 1e-3f);
    // Size is the length along the nose, not the largest extent or a diagonal.
    EXPECT_FLOAT_EQ(v.Size, v.Bounds.size.z);
    // The measuring does not leave the car turned.
    EXPECT_TRUE(car.root->transform()->rotation() == Quaternion::Euler(0, 37, 0));
    EXPECT_TRUE(car.rb->centerOfMass() == Vector3(0, 0.55f, 0.1f));
    EXPECT_EQ(v.RB.get(), car.rb);
}

// The trigger's child object has no offset or rotation of its own, so bounds measured in the car's
// frame serve directly as collider size and centre. The odd heading would expose any world
// rotation leaking in.
TEST_F(VehicleControllerTest, CreationBuildsTheAiDetectionTrigger) {
    TestCar car = BuildCar({1, 0.05f, 2}, Quaternion::Euler(0, -70, 0));
    engine::Transform* box = car.root->transform()->Find("Collider for AI detection");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parent(), car.root->transform());
    EXPECT_TRUE(box->localPosition() == Vector3::zero());
    EXPECT_TRUE(box->localRotation() == Quaternion::identity());
    EXPECT_EQ(box->gameObject()->layer(), B::GameSettings()->LayerForAiDetection.value);
    auto* trigger = box->GetComponent<engine::BoxCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    EXPECT_TRUE(trigger->size() == car.vehicle->Bounds.size);
    EXPECT_TRUE(trigger->center() == car.vehicle->Bounds.center);
}

TEST_F(VehicleControllerTest, EmptyBaseViewsTakeTheLargestRendererFirstOnATie) {
    // The body is the largest renderer.
    TestCar car = BuildCar();
    // Asserted rather than expected, because the next line indexes the list.
    ASSERT_EQ(car.vehicle->BaseViews.size(), 1u);
    EXPECT_EQ(car.vehicle->BaseViews[0].get(), car.body);

    // Two equal boxes: the first in hierarchy order stays.
    engine::GameObject* root = engine::GameObject::Create("Twins");
    // Both boxes must be in place before activation, when the controller picks its view and
    // measures.
    root->SetActive(false);
    root->AddComponent<engine::Rigidbody>();
    auto* v = root->AddComponent<VehicleController>();
    engine::MeshRenderer* boxes[2];
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* g = engine::GameObject::Create(i ? "Second" : "First", root->transform());
        g->transform()->SetLocalPosition({float(i) * 3.0f, 0, 0});
        g->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::MeshGenerators::Box({1, 2, 3}));
        boxes[i] = g->AddComponent<engine::MeshRenderer>();
    }
    root->SetActive(true);
    ASSERT_EQ(v->BaseViews.size(), 1u);
    EXPECT_EQ(v->BaseViews[0].get(), boxes[0]);
    // Bounds cover both renderers even though a single one became the view: 1 m wide boxes centred
    // at x = 0 and 3 span -0.5 to 3.5, so 4 m wide around 1.5.
    EXPECT_NEAR(v->Bounds.size.x, 4.0f, 1e-4f);
    EXPECT_NEAR(v->Bounds.center.x, 1.5f, 1e-4f);

    // Designer-set views are kept as they are.
    engine::GameObject* other = engine::GameObject::Create("Set");
    other->SetActive(false);
    other->AddComponent<engine::Rigidbody>();
    auto* kept = other->AddComponent<VehicleController>();
    engine::GameObject* small = engine::GameObject::Create("Small", other->transform());
    small->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::MeshGenerators::Box({0.1f, 0.1f, 0.1f}));
    // The tiny box is set while a much larger one exists as well; if the automatic choice ran
    // regardless, Big would replace it.
    kept->BaseViews = {small->AddComponent<engine::MeshRenderer>()};
    engine::GameObject* big = engine::GameObject::Create("Big", other->transform());
    big->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::MeshGenerators::Box({5, 5, 5}));
    big->AddComponent<engine::MeshRenderer>();
    other->SetActive(true);
    ASSERT_EQ(kept->BaseViews.size(), 1u);
    EXPECT_EQ(kept->BaseViews[0]->gameObject(), small);
}

// Tells the renderer's own visibility, which follows the camera, from the controller's cached
// copy, which changes when a poll is due. Frame counts are chosen around the 0.02 s step.
TEST_F(VehicleControllerTest, VisibilityIsPolledEveryHalfSecond) {
    TestCar car = BuildCar({0, 0.05f, 0});
    Ground();
    engine::Camera* camera = CameraLookingAt({0, 3, -12}, {0, 0.5f, 0});
    Frames(1);
    // Seen, but the first poll waits until more than 0.5 s of game time has passed.
    EXPECT_TRUE(car.body->isVisible());
    EXPECT_FALSE(car.vehicle->VehicleIsVisible());
    // 26 frames in total; the 25th would land on 0.5 s, which is not yet more than the interval.
    Frames(25);  // t = 0.52 s
    EXPECT_TRUE(car.vehicle->VehicleIsVisible());
    const float polledAt = car.vehicle->LastCheckVisibleTime;
    EXPECT_GT(polledAt, 0.5f);

    // Turned away: the cached answer holds until the next poll is due.
    camera->transform()->LookAt(Vector3(0, 3, -30));
    // Now at 0.56 s, far short of the next poll.
    Frames(2);
    EXPECT_FALSE(car.body->isVisible());
    EXPECT_TRUE(car.vehicle->VehicleIsVisible());
    // An unchanged time stamp shows that no poll took place, not merely that one returned the same
    // answer.
    EXPECT_EQ(car.vehicle->LastCheckVisibleTime, polledAt);
    // 53 frames, or 1.06 s, which is more than half a second past the poll near 0.52 s.
    Frames(25);
    EXPECT_FALSE(car.vehicle->VehicleIsVisible());
    EXPECT_GT(car.vehicle->LastCheckVisibleTime, polledAt + 0.5f);
}

TEST_F(VehicleControllerTest, CollisionsAreRepublishedOnceThenEveryStep) {
    TestCar car = BuildCar({0, 0.05f, 0});
    Ground();
    // Settling comes before subscribing, so contacts from the landing cannot enter the list.
    Frames(40);  // settled on its wheels
    std::vector<std::string> calls;
    car.vehicle->CollisionAction += [&](VehicleController* v, const engine::Collision& c) {
        EXPECT_EQ(v, car.vehicle);
        calls.push_back("enter " + c.gameObject()->name());
    };
    car.vehicle->CollisionStayAction += [&](VehicleController* v, const engine::Collision& c) {
        EXPECT_EQ(v, car.vehicle);
        calls.push_back("stay " + c.gameObject()->name());
    };
    // A crate dropped on the roof.
    engine::GameObject* crate = engine::GameObject::Create("Crate");
    // The underside starts at 1.35 m, a short drop above the body.
    crate->transform()->SetPosition({0, 1.6f, 0});
    crate->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    crate->AddComponent<engine::Rigidbody>()->SetMass(20.0f);
    Frames(30);
    // One enter and at least two stays, which keeps the loop below from passing on an empty range.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "enter Crate");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "enter Crate"), 1);
    // A bounce that reported a second enter, or contact with another object, would fail here.
    for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_EQ(calls[i], "stay Crate");
}

TEST_F(VehicleControllerTest, ResetPutsTheCarUprightTwoMetresHigherWithItsHeading) {
    // Lying on its roof, heading 120°, still tumbling.
    const Vector3 at{3, 0.9f, -4};
    // The 180 degree roll turns the car's own up axis towards the ground, so the lift has to be
    // along world up.
    TestCar car = BuildCar(at, Quaternion::Euler(0, 120, 180));
    car.rb->SetVelocity({1, -2, 3});
    car.rb->SetAngularVelocity({0.5f, 1, 0});
    std::vector<std::string> order;
    car.vehicle->BeforeResetVehicleAction += [&] {
        order.push_back("before");
        // Checked inside the listener: the event must fire while the car is still where it
        // crashed.
        EXPECT_TRUE(car.root->transform()->position() == at);
    };
    car.vehicle->AfterResetVehicleAction += [&] { order.push_back("after"); };
    car.vehicle->ResetVehicle();
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after"}));
    engine::Transform* t = car.root->transform();
    EXPECT_TRUE(t->position() == at + Vector3(0, 2, 0));
    EXPECT_NEAR(Vector3::Angle(t->up(), Vector3::up()), 0.0f, 0.01f);
    // DeltaAngle wraps, so an equivalent heading such as -240 would pass as well.
    EXPECT_NEAR(engine::Mathf::DeltaAngle(t->eulerAngles().y, 120.0f), 0.0f, 0.01f);
    // Both velocities are cleared, or the car would go on tumbling from its new place.
    EXPECT_TRUE(car.rb->velocity() == Vector3::zero());
    EXPECT_TRUE(car.rb->angularVelocity() == Vector3::zero());
}

// Counts calls in place of repairing anything. It is both a component and the damage interface, so
// the vehicle can find it on its object by that interface.
class FakeDamageController : public engine::Behaviour, public IVehicleDamageController {
public:
    int restores = 0;
    void RestoreCar() override { ++restores; }
};

// The same car is asked before and after the component is added, so a failed lookup must not be
// remembered.
TEST_F(VehicleControllerTest, RestoreGoesThroughTheDamageControllerOrSaysItIsMissing) {
    TestCar car = BuildCar();
    {
        // The braces end this capture before the next begins, which keeps the expected error out
        // of the second log.
        engine::LogCapture log;
        car.vehicle->RestoreVehicle();
        EXPECT_EQ(log.errors(), std::vector<std::string>{"VehicleDamageController component not found"});
    }
    auto* damage = car.root->AddComponent<FakeDamageController>();
    engine::LogCapture log;
    car.vehicle->RestoreVehicle();
    EXPECT_EQ(damage->restores, 1);
    EXPECT_TRUE(log.lines().empty());
}

// Empty on purpose: the lookup goes by type alone.
class FakeSound : public engine::Behaviour {};

TEST_F(VehicleControllerTest, SoundComponentIsFoundBelowAndLookedUpAgainOnceGone) {
    TestCar car = BuildCar();
    EXPECT_EQ(car.vehicle->VehicleSFX<FakeSound>(), nullptr);
    // Placed under a wheel, two levels below the vehicle, so a search of the root or its direct
    // children would miss it.
    engine::GameObject* holder = engine::GameObject::Create("Sound", car.wheels[0]->transform());
    auto* first = holder->AddComponent<FakeSound>();
    EXPECT_EQ(car.vehicle->VehicleSFX<FakeSound>(), first);
    // Takes effect at once, so the following lookup must notice that its earlier result is gone
    // and search again, this time finding the one on the root.
    engine::DestroyImmediate(first);
    auto* second = car.root->AddComponent<FakeSound>();
    EXPECT_EQ(car.vehicle->VehicleSFX<FakeSound>(), second);
}

TEST_F(VehicleControllerTest, GroundedWhileAnyWheelTouches) {
    TestCar car = BuildCar({0, 0.05f, 0});
    // No frame has run, so the car has not fallen yet and there is still no ground to touch; the
    // slab is added afterwards and the car gets 30 frames to settle on it.
    car.vehicle->FixedUpdate();
    EXPECT_FALSE(car.vehicle->VehicleIsGrounded);
    Ground();
    Frames(30);
    EXPECT_TRUE(car.vehicle->VehicleIsGrounded);
    for (Wheel* w : car.wheels) EXPECT_TRUE(w->IsGrounded());
}

}  // namespace
}  // namespace curbside
