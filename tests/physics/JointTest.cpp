/*
 * Hangs bodies on hinge and configurable joints, steps the world, and checks how far they move and
 * when a joint gives way. The hinge tests share a door whose swing is measured from the body's own
 * pose, so the angle the joint reports can be compared with something independent. Break callbacks
 * are read from the Recorder on the same object. Physics steps only mark a joint as broken; its
 * removal takes an engine frame.
 */
#include <cmath>

#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

using JointTest = PhysicsTest;

// A door: a slab hanging on a vertical hinge at its left edge, pushed open.
struct Door {
    Rigidbody* body;
    HingeJoint* hinge;
    Recorder* recorder;
};

Door MakeDoor(JointLimits limits, float breakForce) {
    GameObject* g = GameObject::Create("Door");
    g->transform()->SetPosition({0.5f, 1, 0});
    g->AddComponent<BoxCollider>()->SetSize({1, 2, 0.1f});
    auto* rb = g->AddComponent<Rigidbody>();
    rb->SetMass(10.0f);
    rb->SetUseGravity(false);
    auto* hinge = g->AddComponent<HingeJoint>();
    // Half the slab's 1 m width to the left. The body's centre is at x = 0.5, so the hinge line
    // stands at world x = 0, where the swing test expects the edge to stay.
    hinge->SetAnchor({-0.5f, 0, 0});
    hinge->SetAxis({0, 1, 0});
    hinge->SetUseLimits(true);
    hinge->SetLimits(limits);
    hinge->SetBreakForce(breakForce);
    return {rb, hinge, g->AddComponent<Recorder>()};
}

// Flattens the body's right axis onto the ground plane and measures it from world +x about +y, so
// a door as built reads 0.
float DoorAngle(const Door& d) {
    Vector3 r = d.body->transform()->right();
    return Vector3::SignedAngle({1, 0, 0}, {r.x, 0, r.z}, {0, 1, 0});
}

TEST_F(JointTest, HingeSwingsWithinItsLimits) {
    Door d = MakeDoor({-30.0f, 45.0f, 0.0f}, INFINITY);
    for (float push : {+1.0f, -1.0f}) {
        SCOPED_TRACE(push);
        float extreme = 0.0f;
        // Replaces any spin left from the first pass; the second push starts wherever that pass
        // left the door.
        d.body->SetAngularVelocity({0, 3.0f * push, 0});
        for (int i = 0; i < 100; ++i) {
            Step();
            extreme = push > 0 ? std::fmax(extreme, DoorAngle(d)) : std::fmin(extreme, DoorAngle(d));
            // The hinge edge stays put.
            Vector3 edge = d.body->transform()->TransformPoint({-0.5f, 0, 0});
            ASSERT_NEAR((edge - Vector3{0, 1, 0}).magnitude(), 0.0f, 0.02f);
        }
        float limit = push > 0 ? 45.0f : -30.0f;
        EXPECT_NEAR(extreme, limit, 3.0f);  // reaches the stop but not beyond it
        // Compares magnitudes only, so the test does not depend on which way angle() counts as
        // positive.
        EXPECT_NEAR(std::fabs(d.hinge->angle()), std::fabs(DoorAngle(d)), 2.0f);
    }
    EXPECT_EQ(d.recorder->jointBreaks, 0);
}

TEST_F(JointTest, HingeBreaksAboveItsBreakForceAndCallsOnJointBreak) {
    Door d = MakeDoor({-30.0f, 30.0f, 0.0f}, 500.0f);
    // Below the break force: a gentle pull holds.
    for (int i = 0; i < 10; ++i) {
        d.body->AddForce({0, 0, 200.0f});
        Step();
    }
    EXPECT_EQ(d.recorder->jointBreaks, 0);
    EXPECT_FALSE(d.hinge->broken());
    // Proves the pull really loaded the hinge, so holding is not just the result of a force that
    // missed it.
    EXPECT_GT(d.hinge->currentForce().magnitude(), 50.0f);
    // A hard yank along the hinge axis, which the limits cannot absorb.
    d.body->AddForce({0, 5000.0f, 0});
    Step();
    EXPECT_EQ(d.recorder->jointBreaks, 1);
    EXPECT_FLOAT_EQ(d.recorder->lastBreakForce, 500.0f);
    EXPECT_TRUE(d.hinge->broken());
    Step(10);
    EXPECT_EQ(d.recorder->jointBreaks, 1);
    // Free now: the same yank carries it away.
    d.body->AddForce({0, 5000.0f, 0});
    Step();
    // 5000 N on 10 kg over one 0.02 s step adds about 10 m/s, so 5 leaves room to spare.
    EXPECT_GT(d.body->velocity().y, 5.0f);
    engine_->RunFrames(1);  // the broken joint goes at the end of the frame
    EXPECT_EQ(d.body->gameObject()->GetComponent<HingeJoint>(), nullptr);
}

TEST_F(JointTest, HingeSpringDrivesTowardItsTarget) {
    Door d = MakeDoor({-90.0f, 90.0f, 0.0f}, INFINITY);
    d.hinge->SetUseSpring(true);
    d.hinge->SetSpring({200.0f, 40.0f, 40.0f});
    // 250 steps are 5 s, time to settle. The 40 degree target lies well inside the limits of 90,
    // so the spring holds the door there and not a stop.
    Step(250);
    EXPECT_NEAR(std::fabs(DoorAngle(d)), 40.0f, 3.0f);
}

TEST_F(JointTest, ShrinkingLinearLimitPullsTwoBodiesTogether) {
    // Car and trailer, hitch points 1.5 m apart along the joint's y axis.
    Rigidbody* car = Box({0, 5, 0}, {1, 1, 1}, 1000.0f);
    Rigidbody* trailer = Box({0, 3.5f, 0}, {1, 1, 1}, 300.0f);
    car->SetUseGravity(false);
    trailer->SetUseGravity(false);
    auto* joint = trailer->gameObject()->AddComponent<ConfigurableJoint>();
    joint->SetConnectedBody(car);
    joint->SetAutoConfigureConnectedAnchor(false);
    joint->SetAnchor({0, 0, 0});
    joint->SetConnectedAnchor({0, 0, 0});
    joint->SetAxis({0, 1, 0});
    joint->SetSecondaryAxis({1, 0, 0});
    joint->SetXMotion(ConfigurableJointMotion::Limited);  // x is the joint axis: world y
    joint->SetYMotion(ConfigurableJointMotion::Locked);
    joint->SetZMotion(ConfigurableJointMotion::Locked);
    // The boxes are 1 m cubes and must end with their centres less than 0.1 m apart, so they have
    // to overlap; contacts between them would hold them off.
    joint->SetEnableCollision(false);
    float slack = 1.5f;
    joint->SetLinearLimit({slack, 0.0f});
    joint->SetLinearLimitSpring({1e7f, 1e6f});
    Step();
    float start = (car->position() - trailer->position()).magnitude();
    EXPECT_NEAR(start, 1.5f, 0.05f);
    for (int i = 0; i < 200; ++i) {
        // Takes 4% off per step (2 * 0.02). That alone never reaches zero, so the remainder is cut
        // to 0 once below 1 cm, which happens on pass 123 of 200 and leaves the rest for settling.
        slack -= slack * 2.0f * kDt;
        if (slack < 0.01f)
            slack = 0.0f;
        joint->SetLinearLimit({slack, 0.0f});
        Step();
    }
    float end = (car->position() - trailer->position()).magnitude();
    EXPECT_LT(end, 0.1f);
    EXPECT_EQ(trailer->gameObject()->GetComponent<ConfigurableJoint>(), joint);
}

TEST_F(JointTest, ConfigurableJointLocksWhatIsLockedAndFreesWhatIsFree) {
    Rigidbody* anchorBody = Box({0, 5, 0});
    anchorBody->SetIsKinematic(true);
    Rigidbody* hanging = Box({0, 3, 0});
    auto* joint = hanging->gameObject()->AddComponent<ConfigurableJoint>();
    joint->SetConnectedBody(anchorBody);
    joint->SetAxis({1, 0, 0});
    joint->SetSecondaryAxis({0, 1, 0});
    joint->SetXMotion(ConfigurableJointMotion::Free);
    joint->SetYMotion(ConfigurableJointMotion::Locked);
    joint->SetZMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularXMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularYMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularZMotion(ConfigurableJointMotion::Locked);
    hanging->SetVelocity({3, 0, 3});
    // Half a second at 3 m/s along the free axis is about 1.5 m, while the equal push along z has
    // to be cancelled by the lock.
    Step(25);
    // Slides along x, held in y (against gravity) and z.
    EXPECT_GT(hanging->position().x, 1.0f);
    EXPECT_NEAR(hanging->position().y, 3.0f, 0.05f);
    EXPECT_NEAR(hanging->position().z, 0.0f, 0.05f);
}

}  // namespace
}  // namespace engine::testing
