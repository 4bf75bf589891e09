/*
 * Builds, on a running headless engine, the scene that vehicle and wheel tests act on. SetUp
 * starts the engine with a 0.02 s step and TearDown stops it, so the builders belong between the
 * two. BuildCar assembles an inactive hierarchy, links its components by pointer, activates it and
 * returns a TestCar whose arrays share the Corner order. Ground and CameraLookingAt are separate
 * because some tests want hanging wheels or a car without a viewer. Frames then advances the
 * simulation.
 */
#pragma once
// A small car built in code for the vehicle unit tests: a 1,200 kg body box with a rendered body,
// a centre-of-mass marker and four wheels (collider, wheel, tyre model with a rim child and a
// disabled mesh collider), on an engine with physics and the null renderer.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "src/vehicles/VehicleController.h"
#include "src/vehicles/Wheel.h"
#include "tests/support/HeadlessEngine.h"

namespace curbside::testing {

// Unscoped so that the values index the TestCar arrays directly. The order must match `corners`
// and `names` in BuildCar, where `i < 2` means the front axle.
enum Corner { FL, FR, RL, RR };

// Plain pointers to objects that live in the engine; the struct frees nothing, so it must not be
// used once the engine has stopped.
struct TestCar {
    engine::GameObject* root = nullptr;
    VehicleController* vehicle = nullptr;
    engine::Rigidbody* rb = nullptr;
    engine::MeshRenderer* body = nullptr;
    std::array<Wheel*, 4> wheels{};
    std::array<engine::WheelCollider*, 4> colliders{};
    // The "View" child of each wheel, not the wheel's own transform; a wheel that dies detaches
    // its view.
    std::array<engine::Transform*, 4> views{};
};

class VehicleTest : public ::testing::Test {
protected:
    // Expected numbers in the tests depend on this step: 50 frames make one second, and a brake
    // ramp of 2 per second closes 0.04 of the gap per step.
    static constexpr float kDt = 0.02f;
    static constexpr float kMass = 1200.0f;
    static constexpr float kRadius = 0.33f;

    // A fixture that overrides this must call it before creating objects, as WheelPoseTest does.
    void SetUp() override { engine_ = testsupport::StartHeadlessEngine(kDt); }
    void TearDown() override { testsupport::StopHeadlessEngine(engine_); }

    void Frames(int n) { engine_->RunFrames(n); }

    // A flat static ground whose top face is at y = 0.
    static engine::GameObject* Ground() {
        engine::GameObject* g = engine::GameObject::Create("Ground");
        // The box is 1 m high, so its centre at -0.5 puts the top face at 0.
        g->transform()->SetPosition({0, -0.5f, 0});
        g->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
        return g;
    }
    // A camera at `at` looking at `target`, so the car's renderers count as visible.
    static engine::Camera* CameraLookingAt(engine::Vector3 at, engine::Vector3 target) {
        engine::GameObject* g = engine::GameObject::Create("Camera");
        g->SetTag("MainCamera");
        g->transform()->SetPosition(at);
        g->transform()->LookAt(target);
        return g->AddComponent<engine::Camera>();
    }

    // The car with its origin at `position`, wheels hanging fully extended 0.03 m above y = 0 there.
    static TestCar BuildCar(engine::Vector3 position = {0, 0.05f, 0},
                            engine::Quaternion rotation = engine::Quaternion::identity()) {
        TestCar car;
        car.root = engine::GameObject::Create("Car");
        car.root->SetActive(false);  // wired completely before anything wakes
        car.root->transform()->SetPositionAndRotation(position, rotation);
        auto* box = car.root->AddComponent<engine::BoxCollider>();
        box->SetSize({1.6f, 0.5f, 4.0f});
        // With a height of 0.5 the box spans 0.5 to 1.0 above the car's origin, which keeps its
        // underside clear of the ground.
        box->SetCenter({0, 0.75f, 0});
        car.rb = car.root->AddComponent<engine::Rigidbody>();
        car.rb->SetMass(kMass);
        car.vehicle = car.root->AddComponent<VehicleController>();

        engine::GameObject* com = engine::GameObject::Create("COM", car.root->transform());
        // Sits 0.2 m below the box centre and 0.1 m towards the front axle.
        com->transform()->SetLocalPosition({0, 0.55f, 0.1f});
        car.vehicle->COM = com->transform();

        engine::GameObject* body = engine::GameObject::Create("Body", car.root->transform());
        body->transform()->SetLocalPosition({0, 0.75f, 0});
        body->AddComponent<engine::MeshFilter>()->SetSharedMesh(
            engine::MeshGenerators::Box({1.8f, 0.9f, 4.2f}));
        car.body = body->AddComponent<engine::MeshRenderer>();

        const engine::Vector3 corners[4] = {
            {-0.8f, 0.6f, 1.3f}, {0.8f, 0.6f, 1.3f}, {-0.8f, 0.6f, -1.3f}, {0.8f, 0.6f, -1.3f}};
        const char* names[4] = {"FL", "FR", "RL", "RR"};
        for (int i = 0; i < 4; ++i) {
            engine::GameObject* w = engine::GameObject::Create(names[i], car.root->transform());
            w->transform()->SetLocalPosition(corners[i]);
            auto* wc = w->AddComponent<engine::WheelCollider>();
            wc->SetRadius(kRadius);
            wc->SetMass(20.0f);
            wc->SetSuspensionDistance(0.25f);
            wc->SetSuspensionSpring({35000.0f, 4500.0f, 0.5f});
            car.colliders[i] = wc;

            engine::GameObject* view = engine::GameObject::Create("View", w->transform());
            view->AddComponent<engine::MeshFilter>()->SetSharedMesh(
                engine::MeshGenerators::Cylinder(kRadius, 0.22f));
            view->AddComponent<engine::MeshRenderer>();
            auto* shape = view->AddComponent<engine::MeshCollider>();
            const auto& mesh = *view->GetComponent<engine::MeshFilter>()->sharedMesh();
            shape->SetMesh(mesh.vertices(), mesh.triangles());
            // Starts disabled; the death test expects it enabled when the model falls off and
            // disabled again on restore.
            shape->SetEnabled(false);
            engine::GameObject* rim = engine::GameObject::Create("Rim", view->transform());
            // Gives the rims different starting rotations (0, 10, 20 and 30 degrees), so damage
            // has to be measured from the rim's own start and not from identity.
            rim->transform()->SetLocalRotation(engine::Quaternion::Euler(0, 0, 10.0f * float(i)));
            car.views[i] = view->transform();

            auto* wheel = w->AddComponent<Wheel>();
            wheel->WheelView = view->transform();
            // Steering in front, drive and handbrake at the rear: the control test needs wheels
            // that differ in these roles.
            wheel->SteerPercent = i < 2 ? 1.0f : 0.0f;
            wheel->DriveWheel = i >= 2;
            wheel->MaxBrakeTorque = 1500.0f;
            wheel->HandBrakeWheel = i >= 2;
            car.wheels[i] = wheel;
            car.vehicle->Wheels.push_back(wheel);
        }
        // Pairs left with right on the same axle. This waits until after the loop because both
        // partners must exist.
        car.wheels[FL]->AntiRollWheel = car.wheels[FR];
        car.wheels[FR]->AntiRollWheel = car.wheels[FL];
        car.wheels[RL]->AntiRollWheel = car.wheels[RR];
        car.wheels[RR]->AntiRollWheel = car.wheels[RL];
        // Must stay last: activation wakes the components, and the wheels then look for their
        // vehicle and read their collider settings.
        car.root->SetActive(true);
        return car;
    }

    // Set by SetUp and handed to StopHeadlessEngine in TearDown; Frames needs it to be running.
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace curbside::testing
