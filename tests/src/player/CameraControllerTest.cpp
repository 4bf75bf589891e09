/*
 * Exercises the camera controller from binding to unbinding: choice of view, target point, holder
 * placement, field of view, shake, look-back and obstacle checks. BuildRig makes the camera with a
 * list of presets, BuildCar makes the vehicle and Initialize joins the two, so stored preferences
 * and preset edits that binding should see come before that call. After it, tests set the car's
 * motion with Drive and step with Frames, then read the controller's target values or the
 * transforms they end up in. Targets change within a frame while pivots, holder glides and field
 * of view take many, which is why long runs of frames come before the checks on settled values.
 */
#include "src/player/CameraController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Instantiate.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Template.h"
#include "engine/math/Mathf.h"
#include "engine/physics/SphereCollider.h"
#include "src/player/CameraRules.h"
#include "src/player/CarControllerInput.h"
#include "tests/src/player/CameraTestRig.h"

namespace curbside::testing {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Heading of a transform in its parent's space, taken from where its forward axis points: 0 along
// +z, 90 along +x, within -180 to 180. Straight back can come out as either 180 or -180, so
// callers that expect it compare the absolute value.
float YawOf(engine::Transform* t) {
    Vector3 f = t->localRotation() * Vector3::forward();
    return std::atan2(f.x, f.z) * engine::Mathf::Rad2Deg;
}

TEST_F(CameraTest, StoredViewIsRestoredAtBindingAndTheNextOneWrapsAndIsStored) {
    // Stored before the binding, because Initialize is what reads it. The rig itself starts on
    // view 0 whatever is stored.
    engine::PlayerPrefs::SetInt("CameraIndex0", 2);
    BuildRig({ChasePreset("A"), ChasePreset("B"), ChasePreset("C")});
    EXPECT_EQ(cam_->ActivePresetIndex(), 0);  // created with the first view
    ASSERT_TRUE(cam_->Initialize(BuildCar()));
    EXPECT_EQ(cam_->ActivePresetIndex(), 2);
    EXPECT_EQ(cam_->ActivePreset()->PresetName, "C");

    cam_->SetNextCamera();
    // Three views have indices 0 to 2, so the step after 2 wraps to 0. Each step writes the new
    // index at once.
    EXPECT_EQ(cam_->ActivePresetIndex(), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CameraIndex0", -1), 0);
    cam_->SetNextCamera();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CameraIndex0", -1), 1);

    // The stored choice outlives the process: a fresh read of the file sees it.
    engine::PlayerPrefs::Reload();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CameraIndex0", -1), 1);
}

TEST_F(CameraTest, ChangeViewCommandOfTheInputCyclesTheViews) {
    engine::GameObject* inputObject = engine::GameObject::Create("Input");
    auto* input = inputObject->AddComponent<CarControllerInput>();
    engine::GameObject* root = BuildRig({ChasePreset("A"), ChasePreset("B")})->gameObject();
    // The input is assigned while the rig is inactive and before its first frame, since the start
    // step is where the camera subscribes to it.
    root->SetActive(false);
    cam_->UserControl = input;
    root->SetActive(true);
    cam_->Initialize(BuildCar());
    Frames(1);  // the start step subscribes the camera
    input->ChangeView();
    EXPECT_EQ(cam_->ActivePresetIndex(), 1);
    // A destroyed camera no longer listens.
    engine::Destroy(root);
    // Destroy takes effect during the frame, so the subscriber count is read only after one has
    // run.
    Frames(1);
    EXPECT_EQ(input->OnChangeViewAction.subscriberCount(), 0);
}

TEST_F(CameraTest, StoredIndexBeyondThePresetsFallsBackToTheFirst) {
    engine::PlayerPrefs::SetInt("CameraIndex0", 7);
    BuildRig({ChasePreset("A"), ChasePreset("B")});
    cam_->Initialize(BuildCar());
    // Two views allow indices 0 and 1. A stored 7, left perhaps by a longer list, must not be used
    // to index the presets.
    EXPECT_EQ(cam_->ActivePresetIndex(), 0);
}

TEST_F(CameraTest, FirstPersonViewIsSkippedOnACarWithoutAnAnchor) {
    BuildRig({ChasePreset("A"), FirstPersonPreset(), ChasePreset("C")});
    cam_->Initialize(BuildCar(/*withFirstPersonAnchor=*/false));
    cam_->SetNextCamera();
    EXPECT_EQ(cam_->ActivePreset()->PresetName, "C");
    // The step passes over index 1 and stores 2, the view really shown, so the next binding does
    // not start from a view this car cannot use.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CameraIndex0", -1), 2);
}

TEST_F(CameraTest, OnlyFirstPersonViewsOnACarWithoutAnAnchorDoNotLoop) {
    BuildRig({FirstPersonPreset(), FirstPersonPreset()});
    cam_->Initialize(BuildCar(false));
    // Every candidate is skipped here, so a search that only stops at a usable view would never
    // end.
    cam_->SetNextCamera();  // nothing to show; must return
    Frames(2);
    EXPECT_NE(cam_->ActivePreset(), nullptr);
}

TEST_F(CameraTest, TargetPointForEachKindOfViewIsWorkedOutOncePerFrame) {
    BuildRig({ChasePreset("Chase"), FirstPersonPreset()});
    engine::Transform* rig = cam_->transform();
    // A place away from the origin, so that a default zero vector cannot pass for the rig's
    // position.
    rig->SetPosition({5, 5, 5});
    // Unbound: the rig's own position.
    EXPECT_EQ(cam_->TargetPoint(), (Vector3{5, 5, 5}));

    CarController* car = BuildCar();
    // The car is moved and turned so that the check fails if the bounds centre is used without the
    // car's transform.
    car->transform()->SetPositionAndRotation({10, 0, 20}, Quaternion::Euler(0, 90, 0));
    cam_->Initialize(car);
    // Third person: the centre of the car's bounds, in world space.
    Vector3 centre = car->transform()->TransformPoint(car->Bounds.center);
    // The target point was already read once in this frame while unbound. Binding must not hand
    // that older answer back.
    EXPECT_NEAR((cam_->TargetPoint() - centre).magnitude(), 0, 1e-4f);
    EXPECT_NEAR(cam_->TargetPoint().y, 0.7f, 1e-3f);
    EXPECT_NEAR((rig->position() - centre).magnitude(), 0, 1e-4f);  // binding places the rig

    // Cached for the frame: moving the car does not change it until the next frame.
    car->transform()->SetPosition({0, 0, 0});
    EXPECT_NEAR((cam_->TargetPoint() - centre).magnitude(), 0, 1e-4f);
    // The next frame drops the cached point, and the target follows the car to the origin.
    Frames(1);
    EXPECT_NEAR((cam_->TargetPoint() - car->transform()->TransformPoint(car->Bounds.center)).magnitude(), 0,
                1e-4f);

    // First person: the anchor's world position.
    cam_->SetNextCamera();
    // The point is cached per frame, so the change to the anchor is read after a new one.
    Frames(1);
    EXPECT_NEAR((cam_->TargetPoint() - car->FirstPersonCameraPos->position()).magnitude(), 0, 1e-4f);
}

TEST_F(CameraTest, BindingPlacesTheHolderAtOnceForTheCarSize) {
    BuildRig({ChasePreset("Sized")});
    cam_->CameraPresets[0].GetMinLocalPosition = {0, 2, -5};
    cam_->CameraPresets[0].GetMaxLocalPosition = {0, 10, -30};
    CarController* car = BuildCar();
    // (22.5 - 5) / (40 - 5) is 0.5, so the holder lands midway between the two positions: y = 6
    // and z = -17.5.
    car->Size = 22.5f;  // halfway between 5 and 40
    cam_->Initialize(car);
    EXPECT_NEAR((Holder()->localPosition() - Vector3{0, 6, -17.5f}).magnitude(), 0, 1e-4f);
    // The length of (0, 6, -17.5) is 18.5.
    EXPECT_NEAR(cam_->RayDistance(), Vector3(0, 6, -17.5f).magnitude(), 1e-4f);
    // Binding jumps straight to the place; only later changes of view glide.
    EXPECT_FALSE(cam_->SoftMoveRunning());
}

TEST_F(CameraTest, SwitchingViewsGlidesTheHolderAndSkipsTheFrameChecksMeanwhile) {
    CameraPreset far = ChasePreset("Far");
    // Equal minimum and maximum positions take the car's size out of the result, so the goal is
    // exactly (0, 4, -12).
    far.GetMinLocalPosition = far.GetMaxLocalPosition = {0, 4, -12};
    BuildRig({ChasePreset("Near"), far});
    cam_->Initialize(BuildCar());
    cam_->SetNextCamera();
    EXPECT_TRUE(cam_->SoftMoveRunning());
    Frames(3);
    float z = Holder()->localPosition().z;
    // The near view holds the camera at z = -6, so a value strictly between -6 and -12 shows a
    // glide under way and not a jump.
    EXPECT_LT(z, -6.0f);
    EXPECT_GT(z, -12.0f);
    Frames(400);
    EXPECT_FALSE(cam_->SoftMoveRunning());
    EXPECT_NEAR((Holder()->localPosition() - Vector3{0, 4, -12}).magnitude(), 0, 1e-4f);
    // After a glide the ray reaches past the holder by the obstacle margin: about 12.65 for the
    // offset, plus DistanceToObstacle.
    EXPECT_NEAR(cam_->RayDistance(), Vector3(0, 4, -12).magnitude() + cam_->DistanceToObstacle, 1e-4f);

    // Hitching a trailer glides the same way, from wherever the holder is.
    Holder()->SetLocalPosition({0, 1, -2});
    car_->OnConnectTrailer.SafeInvoke();
    EXPECT_TRUE(cam_->SoftMoveRunning());
    Frames(2);
    // The glide starts from the -2 set by hand and not from the preset's old place, so the holder
    // moves from there towards -12.
    EXPECT_LT(Holder()->localPosition().z, -2.0f);
    EXPECT_GT(Holder()->localPosition().z, -12.0f);
}

TEST_F(CameraTest, UnbindingRestoresTheFieldOfViewFromBeforeTheBinding) {
    BuildRig({ChasePreset("A")});
    // Set before the binding, which is the moment the controller remembers the value to give back.
    cam_->MainCamera->SetFieldOfView(47);
    cam_->Initialize(BuildCar());
    Drive(80);
    Frames(100);
    // Proves that driving really changed the field of view; otherwise the restored 47 would mean
    // nothing.
    EXPECT_GT(cam_->MainCamera->fieldOfView(), 80);
    cam_->Uninitialize();
    EXPECT_FLOAT_EQ(cam_->MainCamera->fieldOfView(), 47);
    EXPECT_FALSE(cam_->gameObject()->activeSelf());
    // Unbound, the car's events no longer reach the camera.
    EXPECT_EQ(car_->AfterResetVehicleAction.subscriberCount(), 0);
    EXPECT_EQ(car_->OnConnectTrailer.subscriberCount(), 0);
}

TEST_F(CameraTest, FieldOfViewAtRestAtSpeedAndInBoost) {
    BuildRig({ChasePreset("A")});
    cam_->Initialize(BuildCar());
    struct Case {
        float speed;
        bool boost;
        float acceleration, expected;
    } cases[] = {{0, false, 0, 60}, {30, false, 1, 69}, {150, true, 1, 105}, {150, false, 1, 90}};
    for (const Case& c : cases) {
        Drive(c.speed);
        car_->InBoost = c.boost;
        car_->CurrentAcceleration = c.acceleration;
        // The field of view eases towards its goal, so it gets 200 frames to come within 0.01
        // degrees.
        Frames(200);
        EXPECT_NEAR(cam_->MainCamera->fieldOfView(), c.expected, 0.01f) << "at " << c.speed << " m/s";
    }
}

TEST_F(CameraTest, GForceDropsTheCameraBackWhileSpeedingUpAndBringsItInWhileBraking) {
    CameraPreset p = ChasePreset("G");
    p.EnableGForceOffset = true;
    // Without shake the holder differs from its base place only by the G-force offset, which the
    // exact comparison below relies on.
    p.EnableShake = false;
    p.GForceLerp = 0.2f;
    BuildRig({p});
    cam_->Initialize(BuildCar());
    const float base = cam_->LocalCameraPos().z;

    float speed = 0;
    for (int i = 0; i < 30; ++i) {
        speed += 0.1f;  // 5 m/s^2
        Drive(speed);
        Frames(1);
    }
    EXPECT_GT(cam_->CarSpeedDelta(), 0);
    EXPECT_LT(Holder()->localPosition().z, base - 1.0f);  // 20 x ~0.1 = about 2 m back
    // The offset is applied to this frame's position only: it does not pile up frame after frame.
    Frames(1);
    float once = Holder()->localPosition().z;
    // The offset is this frame's speed change times the multiplier, taken from the base. Added to
    // the previous frame's place instead, it would have grown over 31 frames to many times this
    // distance.
    EXPECT_NEAR(once, base - cam_->CarSpeedDelta() * p.AccelerationGForceMultiplier, 1e-4f);

    for (int i = 0; i < 60; ++i) {
        // Speed falls by 0.2 a frame, twice the rate of the run-up, while the expected shift per
        // unit is half as large, so both ways move the camera about 2 m.
        speed -= 0.2f;
        Drive(speed);
        Frames(1);
    }
    EXPECT_LT(cam_->CarSpeedDelta(), 0);
    EXPECT_GT(Holder()->localPosition().z, base + 1.0f);  // 10 x ~0.2 = about 2 m in
}

TEST_F(CameraTest, ShakeOnlyAboveTheStartSpeed) {
    BuildRig({ChasePreset("A")});
    cam_->Initialize(BuildCar());
    Drive(14);
    Frames(100);
    EXPECT_EQ(cam_->CurrentShakeCameraPos(), Vector3::zero());
    // With no shake and no G-force offset the holder sits exactly on the base position, so an
    // exact comparison holds.
    EXPECT_EQ(Holder()->localPosition(), cam_->LocalCameraPos());

    Drive(60);
    float largest = 0;
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        // Shake varies from frame to frame and may pass near zero, so the largest value of the run
        // is what gets checked.
        largest = engine::Mathf::Max(largest, cam_->CurrentShakeCameraPos().magnitude());
    }
    EXPECT_GT(largest, 0.02f);
    // Each of the two axes may reach 0.08, so the longest possible offset is the diagonal, about
    // 0.113. The small extra covers rounding.
    EXPECT_LE(largest, Vector3(0.08f, 0.08f, 0).magnitude() + 1e-5f);

    Drive(5);
    Frames(200);
    // Below the start speed the shake dies out to exactly zero and leaves no small remainder on
    // the holder.
    EXPECT_EQ(cam_->CurrentShakeCameraPos(), Vector3::zero());
}

TEST_F(CameraTest, ReversingLooksBack) {
    BuildRig({ChasePreset("Chase")});
    cam_->Initialize(BuildCar());
    Drive(3, -1, {0, 0, -1});
    Frames(1);
    // The target jumps to 180 in a single frame; the pivot needs the frames after it to get there.
    EXPECT_FLOAT_EQ(cam_->TargetHorizontalRotation(), 180);
    Frames(200);
    EXPECT_NEAR(engine::Mathf::Abs(YawOf(Yaw())), 180, 0.5f);

    // Just under the moving threshold the view returns ahead.
    Drive(0.3f, -1, {0, 0, -1});
    Frames(1);
    // 3 counts as moving and 0.3 does not, although the direction still points backwards, so a car
    // almost at rest does not keep the view turned.
    EXPECT_FLOAT_EQ(cam_->TargetHorizontalRotation(), 0);
}

TEST_F(CameraTest, FirstPersonLookBackFromARightHandSeatStopsAtTheLimitAndLeansOut) {
    BuildRig({FirstPersonPreset()});
    cam_->Initialize(BuildCar(true, /*rightHandSeat=*/true));
    Drive(3, -1, {0, 0, -1});
    Frames(300);
    // From a right-hand seat the head turns the other way round, so the target is -180 and not
    // 180. The sign matters here, and the check takes no absolute value.
    EXPECT_FLOAT_EQ(cam_->TargetHorizontalRotation(), -180);
    // The wanted angle stays at -180 while the applied one stops 10 degrees short, at -170. The
    // pivot follows the limited value.
    EXPECT_NEAR(cam_->LimitedHorizontalRotation(), -170, 0.01f);
    EXPECT_NEAR(YawOf(Yaw()), -170, 0.05f);
    // While looking back the pivot also shifts 0.15 to the left, the side the head turns to.
    EXPECT_NEAR(Yaw()->localPosition().x, -0.15f, 1e-4f);
    // The first-person holder sits on the anchor.
    EXPECT_EQ(Holder()->localPosition(), Vector3::zero());
    EXPECT_NEAR((cam_->transform()->position() - car_->FirstPersonCameraPos->position()).magnitude(), 0,
                1e-4f);
}

TEST_F(CameraTest, DriftTurnsTheViewByTheMultipliersShare) {
    BuildRig({ChasePreset("Chase")});
    cam_->Initialize(BuildCar());
    Drive(20, 2, Quaternion::Euler(0, 40, 0) * Vector3::forward());
    car_->VelocityAngle = 40;
    Frames(1);
    // Half of the 40 degree slip angle reaches the target, and on the same side as the slip.
    EXPECT_FLOAT_EQ(cam_->TargetHorizontalRotation(), 20);
    Frames(200);
    EXPECT_NEAR(YawOf(Yaw()), 20, 0.1f);
}

TEST_F(CameraTest, PivotsSettleWhilePausedButTheRigAndFieldOfViewHold) {
    BuildRig({ChasePreset("Chase")});
    cam_->Initialize(BuildCar());
    Drive(3, -1, {0, 0, -1});
    Frames(1);  // look-back target set, pivot barely turned
    // Taken before the pause, as the values that must not move while time stands still.
    const Quaternion rigRotation = cam_->transform()->rotation();
    const float fov = cam_->MainCamera->fieldOfView();
    car_->transform()->SetRotation(Quaternion::Euler(0, 30, 0));  // the rig would turn if time ran

    engine::Time::SetTimeScale(0);
    Frames(200);
    // The time scale is static, so it is put back before the checks, and a failure there cannot
    // leave later tests paused.
    engine::Time::SetTimeScale(1);
    // The pivot finished its turn in frames that carried no game time, so its smoothing cannot
    // depend on the scaled clock.
    EXPECT_NEAR(engine::Mathf::Abs(YawOf(Yaw())), 180, 0.5f);
    EXPECT_TRUE(cam_->transform()->rotation() == rigRotation);
    EXPECT_FLOAT_EQ(cam_->MainCamera->fieldOfView(), fov);
}

TEST_F(CameraTest, OverheadViewKeepsTheWorldAxes) {
    CameraPreset top;
    top.PresetName = "Overhead";
    // One position and one rotation for both ends, so the car's size plays no part in this view.
    top.GetMinLocalPosition = top.GetMaxLocalPosition = {0, 20, -8};
    top.GetMinLocalRotation = top.GetMaxLocalRotation = Quaternion::Euler(68, 0, 0);
    BuildRig({top});
    CarController* car = BuildCar();
    car->transform()->SetRotation(Quaternion::Euler(0, 120, 0));
    cam_->Initialize(car);
    Drive(3, -1, {0, 0, -1});
    Frames(300);
    // The car stands at 120 degrees and reverses, yet the rig settles on the world axes: neither
    // the heading nor the direction of travel turns it.
    EXPECT_LT(Quaternion::Angle(cam_->transform()->rotation(), Quaternion::identity()), 0.1f);
    EXPECT_FLOAT_EQ(cam_->TargetHorizontalRotation(), 0);  // no look-back in a fixed view
}

TEST_F(CameraTest, WallBetweenCarAndCameraPullsTheCameraInFrontOfIt) {
    CameraPreset p = ChasePreset("Chase");
    p.CheckObstacles = true;
    // Shake would move the holder between frames and spoil the comparison with the free position.
    p.EnableShake = false;
    BuildRig({p});
    // Bit 0 stands for layer 0, where new objects are. The test on other layers relies on the same
    // mask.
    cam_->ObstacleMask = 1 << 0;
    cam_->Initialize(BuildCar());
    Frames(1);
    // Where the camera sits with nothing in the way; the line from the root to this point is the
    // one the wall will cut.
    const Vector3 free = Holder()->position();
    EXPECT_NEAR(free.z, -6, 1e-3f);

    // A wall across the road 4 m behind the car, its near face at z = -3.9.
    engine::GameObject* wall = engine::GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 2, -4});
    wall->AddComponent<engine::BoxCollider>()->SetSize({20, 8, 0.2f});
    Frames(1);
    Vector3 root = cam_->transform()->position();
    Vector3 placed = Holder()->position();
    EXPECT_GT(placed.z, -3.9f);  // on the car's side of the wall
    EXPECT_LT(placed.z, 0.0f);
    // On the line from the root to where the camera would be, the margin short of the wall.
    Vector3 dir = (free - root).normalized();
    // The point where the sight line meets the wall's near face: the length along dir is the z gap
    // divided by dir.z. Both are negative with the wall behind the root, so the length is
    // positive.
    Vector3 hit = root + dir * ((-3.9f - root.z) / dir.z);
    EXPECT_NEAR(Vector3::Distance(placed, hit), cam_->DistanceToObstacle, 1e-3f);
    // The cross product of two unit vectors is zero when they are parallel, so the camera moved
    // along its line of sight and not sideways or up.
    EXPECT_NEAR(Vector3::Cross((placed - root).normalized(), dir).magnitude(), 0, 1e-3f);

    // The wall gone, the camera goes back.
    engine::Destroy(wall);
    // The wall goes during the first frame, and the second is the first sure to cast its ray
    // without it.
    Frames(2);
    EXPECT_NEAR((Holder()->position() - free).magnitude(), 0, 1e-3f);
}

TEST_F(CameraTest, MovingBodiesTriggersAndOtherLayersDoNotBlockTheCamera) {
    CameraPreset p = ChasePreset("Chase");
    p.CheckObstacles = true;
    p.EnableShake = false;
    BuildRig({p});
    cam_->ObstacleMask = 1 << 0;
    cam_->Initialize(BuildCar());
    Frames(1);
    const Vector3 free = Holder()->position();

    engine::GameObject* other = engine::GameObject::Create("OtherCar");
    other->transform()->SetPosition({0, 2, -3});
    other->AddComponent<engine::BoxCollider>()->SetSize({10, 8, 0.5f});
    // A collider with a Rigidbody counts as a moving body even when it is kinematic, so passing
    // cars do not make the view jump.
    other->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    engine::GameObject* zone = engine::GameObject::Create("Zone");
    zone->transform()->SetPosition({0, 2, -4});
    auto* trigger = zone->AddComponent<engine::BoxCollider>();
    trigger->SetSize({10, 8, 0.5f});
    trigger->SetIsTrigger(true);
    engine::GameObject* glass = engine::GameObject::Create("Glass");
    // Layer 5 is not in the mask, which holds only bit 0. All three boxes lie between the car and
    // the camera at z = -6, so each would block if its own exception failed.
    glass->SetLayer(5);
    glass->transform()->SetPosition({0, 2, -5});
    glass->AddComponent<engine::BoxCollider>()->SetSize({10, 8, 0.5f});
    Frames(2);
    EXPECT_NEAR((Holder()->position() - free).magnitude(), 0, 1e-3f);

    // A view without the check ignores even a real wall.
    engine::GameObject* wall = engine::GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 2, -4.5f});
    wall->AddComponent<engine::BoxCollider>()->SetSize({20, 8, 0.2f});
    // The same setup with a plain wall on layer 0 does pull the camera in, which shows that the
    // check was active while the other three were ignored.
    Frames(1);
    EXPECT_GT(Holder()->position().z, -4.5f);
    // Changed on the bound camera without a new binding: the frame step reads the flag from the
    // preset each time.
    cam_->CameraPresets[0].CheckObstacles = false;
    Frames(1);
    EXPECT_NEAR((Holder()->position() - free).magnitude(), 0, 1e-3f);
}

TEST_F(CameraTest, WithoutAMainCameraTheKiteCameraIsMadeUnderTheHolder) {
    BuildRig({ChasePreset("A")}, /*withCamera=*/false);
    // A main camera left in the scene would be picked up instead, and the test would pass no
    // judgement on the one that is made.
    ASSERT_EQ(engine::Camera::main(), nullptr);
    cam_->Initialize(BuildCar());
    ASSERT_TRUE(cam_->MainCamera);
    engine::GameObject* made = cam_->MainCamera->gameObject();
    // The tag is what lets Camera::main find the new camera, so other code reaches it the same way
    // as one placed in the scene.
    EXPECT_TRUE(made->CompareTag("MainCamera"));
    EXPECT_EQ(made->transform()->parent(), Holder());
    EXPECT_EQ(made->transform()->localPosition(), Vector3::zero());
    EXPECT_EQ(engine::Camera::main(), cam_->MainCamera.get());
}

TEST_F(CameraTest, SceneMainCameraIsUsedWhenThereIsOne) {
    engine::GameObject* sceneCamera = engine::GameObject::Create("SceneCamera");
    sceneCamera->SetTag("MainCamera");
    sceneCamera->SetActive(false);  // even an inactive one is preferred to making a new one
    auto* camera = sceneCamera->AddComponent<engine::Camera>();
    camera->SetFieldOfView(40);
    BuildRig({ChasePreset("A")}, false);
    cam_->Initialize(BuildCar());
    EXPECT_EQ(cam_->MainCamera.get(), camera);
    // The search includes inactive objects, so a count of one proves that no second camera was
    // made, not even a switched-off one.
    EXPECT_EQ(engine::FindObjectsOfType<engine::Camera>(true).size(), 1u);
    cam_->Uninitialize();
    // The saved value is the scene camera's own 40, so a borrowed camera is handed back as it was
    // found.
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 40);
}

TEST_F(CameraTest, ResetOfTheCarBringsTheRigAlong) {
    BuildRig({ChasePreset("A")});
    cam_->Initialize(BuildCar());
    Frames(1);
    car_->transform()->SetPosition({0, 2, 50});
    Frames(1);  // a new frame, so the target point is worked out again
    car_->AfterResetVehicleAction.SafeInvoke();
    // No frame runs after the event, so the rig must be placed by the handler itself and not by
    // easing over later frames.
    EXPECT_NEAR(cam_->transform()->position().z, 50, 1e-3f);
}

TEST_F(CameraTest, BindingWithoutAVehicleLogsAndUnbinds) {
    BuildRig({ChasePreset("A")});
    // Opened after the rig is built, so the list below holds only what the binding attempt logged.
    engine::LogCapture log;
    EXPECT_FALSE(cam_->Initialize(nullptr));
    EXPECT_FALSE(cam_->IsInitialized());
    // The whole list is compared, so a second error on the way out would fail as well.
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Error initialize player: Car is null"});
    Frames(1);  // nothing to follow: the frame step does nothing
}

// The soft move runs across frames; the holder it moves and the preset it moves to may go meanwhile.
TEST_F(CameraTest, SoftMoveSurvivesTheHolderGoingAndThePresetListChanging) {
    // Both cases start from the same running glide from view 0 to view 1 and build their own rig
    // and car.
    for (const bool destroyHolder : {true, false}) {
        SCOPED_TRACE(destroyHolder ? "holder destroyed" : "presets replaced");
        CameraPreset far = ChasePreset("Far");
        far.GetMinLocalPosition = far.GetMaxLocalPosition = {0, 4, -12};
        BuildRig({ChasePreset("Near"), far});
        cam_->Initialize(BuildCar());
        cam_->SetNextCamera();
        Frames(1);
        ASSERT_TRUE(cam_->SoftMoveRunning());
        if (destroyHolder) {
            // Removed at once and not at the end of a frame, so the very next step of the move
            // meets a missing holder and has to stop.
            engine::DestroyImmediate(Holder()->gameObject());
            Frames(3);
            EXPECT_FALSE(cam_->SoftMoveRunning());
            continue;
        }
        // A new list in new storage: the move goes on to what the active slot now holds.
        CameraPreset moved = ChasePreset("Moved");
        moved.GetMinLocalPosition = moved.GetMaxLocalPosition = {0, 3, -9};
        // Slot 1, the active one, still exists in the longer list. The move has to look its preset
        // up again at each step, because a reference into the old storage would dangle.
        cam_->CameraPresets = {moved, moved, moved};
        Frames(400);
        EXPECT_FALSE(cam_->SoftMoveRunning());
        EXPECT_NEAR((Holder()->localPosition() - Vector3{0, 3, -9}).magnitude(), 0, 1e-3f);
    }
}

}  // namespace
}  // namespace curbside::testing

namespace curbside::testing {
namespace {

// Checks the template as shipped, without BuildRig, so a change to the designer's data that breaks
// an assumption of the controller shows up here.
TEST_F(CameraTest, ShippedRigHasNearFarCockpitAndOverheadViews) {
    // Opened before the load, so a warning from loading or from instantiating fails the test.
    engine::LogCapture log;
    auto rig = engine::Assets::Load<engine::Template>("templates/CameraRig");
    ASSERT_TRUE(rig);
    CameraController* cam = engine::Instantiate(engine::TemplateRef<CameraController>(rig));
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(log.lines().empty());
    // An assertion and not an expectation, because the references below index four entries.
    ASSERT_EQ(cam->CameraPresets.size(), 4u);
    const CameraPreset &nearView = cam->CameraPresets[0], &farView = cam->CameraPresets[1],
                       &cockpit = cam->CameraPresets[2], &overhead = cam->CameraPresets[3];
    for (const CameraPreset* chase : {&nearView, &farView}) {
        EXPECT_TRUE(chase->CheckObstacles) << chase->PresetName;
        EXPECT_TRUE(chase->EnableGForceOffset) << chase->PresetName;
        EXPECT_TRUE(chase->EnableRotation) << chase->PresetName;
        EXPECT_LT(chase->GetMinLocalPosition.z, 0) << chase->PresetName;  // behind the car
    }
    EXPECT_GT(farView.GetMinLocalPosition.magnitude(), nearView.GetMinLocalPosition.magnitude());
    EXPECT_TRUE(cockpit.IsFirstPerson);
    EXPECT_FALSE(overhead.EnableRotation);  // world axes: a fixed orientation for parking
    EXPECT_GT(overhead.GetMinLocalPosition.y, 10);

    // The markers were captured and removed; the pivots and the holder are wired.
    engine_->RunFrames(1);
    ASSERT_TRUE(cam->HorizontalRotation && cam->VerticalRotation && cam->CameraParentTransform);
    EXPECT_EQ(cam->VerticalRotation->childCount(), 1);
    EXPECT_EQ(cam->CameraParentTransform->parent(), cam->VerticalRotation.get());
    EXPECT_EQ(cam->VerticalRotation->parent(), cam->HorizontalRotation.get());
    // Read upwards, the chain is holder, vertical pivot, horizontal pivot, rig: pitch is applied
    // inside yaw, so looking up or down never tilts the axis the view turns about.
    EXPECT_EQ(cam->HorizontalRotation->parent(), cam->transform());
}

}  // namespace
}  // namespace curbside::testing
