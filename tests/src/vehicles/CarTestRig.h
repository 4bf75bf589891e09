/*
 * Builds a car object tree in code and gives tests a fixture to drive it. SetUp starts a headless
 * engine and registers a single asphalt surface; a test then adds Ground if it needs contact,
 * calls BuildCar, writes values into the returned control and advances time with Frames. Objects
 * are filled in while inactive and switched on last, because activation is when their components
 * read the settings. TearDown hands the engine back to the headless support code.
 */
#pragma once
// A car built in code for the car unit tests: a 1,200 kg body on four wheels with a small engine,
// a four-speed gearbox and plain designer curves, driven by a control whose values the test sets.
// Physics and the null renderer run in the engine; every frame is exactly one 0.02 s physics step.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine/core/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "src/foundation/GroundDetection.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/ICarControl.h"
#include "src/vehicles/Wheel.h"
#include "tests/support/HeadlessEngine.h"

namespace curbside::testing {

// Control values a test writes directly.
class CarTestControl : public engine::Behaviour, public ICarControl {
public:
    // The getters below return these unchanged, without clamping or smoothing, so a value stays in
    // force until the test writes another. The defaults are a driver touching nothing.
    float acceleration = 0.0f, brakeReverse = 0.0f, horizontal = 0.0f, pitch = 0.0f;
    bool handBrake = false, boost = false;

    float Acceleration() const override { return acceleration; }
    float BrakeReverse() const override { return brakeReverse; }
    float Horizontal() const override { return horizontal; }
    float Pitch() const override { return pitch; }
    bool HandBrake() const override { return handBrake; }
    bool Boost() const override { return boost; }
};

// Indexes RigCar::wheels and RigCar::colliders. The order must match the corners and names arrays
// in BuildCar, where an index below 2 means a front wheel.
enum CarCorner { FL, FR, RL, RR };

// Plain pointers that own nothing. The wheel and collider at one index sit on the same object, and
// control stays null when the car is built with withControl false.
struct RigCar {
    engine::GameObject* root = nullptr;
    CarController* car = nullptr;
    CarTestControl* control = nullptr;
    engine::Rigidbody* rb = nullptr;
    std::array<Wheel*, 4> wheels{};
    std::array<engine::WheelCollider*, 4> colliders{};
};

// How the rig car is put together; tests change what they look at before building.
struct RigOptions {
    // Ignored when airborne is set. At this height the wheel centres start at 0.65 m, above the
    // 0.58 m of radius plus suspension travel, so the car settles onto its wheels in the first
    // frames.
    engine::Vector3 position{0, 0.05f, 0};
    // False drives the front pair instead; the options offer no four-wheel drive, which a test
    // would set through tune.
    bool rearDrive = true;
    bool airborne = false;  ///< no gravity, far above anything: wheels never touch
    bool engineOn = true;
    bool automatic = true;
    bool withControl = true;
};

class CarTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;

    void SetUp() override {
        engine_ = testsupport::StartHeadlessEngine(kDt);
        // A fixed seed makes random draws repeat from run to run.
        engine::Random::InitState(1234);
        // Plain asphalt everywhere: the wheels' grip is the tyre's own.
        engine::GameObject* gd = engine::GameObject::Create("GroundDetection");
        // Kept inactive until Configs is filled, so the registry does not start up with an empty
        // list.
        gd->SetActive(false);
        auto* registry = gd->AddComponent<GroundDetection>();
        GroundConfig asphalt;
        asphalt.Caption = "Asphalt";
        asphalt.GroundType = GroundType::Asphalt;
        asphalt.WheelStiffness = 1.0f;
        registry->Configs = {asphalt};
        gd->SetActive(true);
    }
    void TearDown() override { testsupport::StopHeadlessEngine(engine_); }

    // Frames(50) is one simulated second.
    void Frames(int n) { engine_->RunFrames(n); }

    // The slab is 1 m thick and centred at -0.5, which puts its top face at y = 0. SetUp does not
    // create it, so a test without this call has nothing under the car.
    static engine::GameObject* Ground() {
        engine::GameObject* g = engine::GameObject::Create("Ground");
        g->transform()->SetPosition({0, -0.5f, 0});
        g->AddComponent<engine::BoxCollider>()->SetSize({1000, 1, 1000});
        return g;
    }

    // The rig's settings before Awake; `tune` may change them.
    template <class Tune>
    static RigCar BuildCar(const RigOptions& o, Tune&& tune) {
        RigCar r;
        r.root = engine::GameObject::Create("Car");
        // On an active object the controller would start before its wheels, COM and curves below
        // are set.
        r.root->SetActive(false);
        r.root->transform()->SetPosition(o.airborne ? engine::Vector3{0, 500, 0} : o.position);
        auto* box = r.root->AddComponent<engine::BoxCollider>();
        box->SetSize({1.6f, 0.5f, 4.0f});
        // The box's underside is at 0.5 m, clear of the wheel bottoms at 0.27 m, so the tyres meet
        // flat ground before the chassis does.
        box->SetCenter({0, 0.75f, 0});
        r.rb = r.root->AddComponent<engine::Rigidbody>();
        r.rb->SetMass(1200.0f);
        if (o.airborne)
            r.rb->SetUseGravity(false);
        r.car = r.root->AddComponent<CarController>();
        if (o.withControl)
            r.control = r.root->AddComponent<CarTestControl>();

        engine::GameObject* com = engine::GameObject::Create("COM", r.root->transform());
        com->transform()->SetLocalPosition({0, 0.5f, 0.0f});
        r.car->COM = com->transform();
        // Visual only: it carries no collider, and its mesh is slightly larger than the physics
        // box.
        engine::GameObject* body = engine::GameObject::Create("Body", r.root->transform());
        body->transform()->SetLocalPosition({0, 0.75f, 0});
        body->AddComponent<engine::MeshFilter>()->SetSharedMesh(
            engine::MeshGenerators::Box({1.8f, 0.9f, 4.2f}));
        body->AddComponent<engine::MeshRenderer>();

        const engine::Vector3 corners[4] = {
            {-0.8f, 0.6f, 1.3f}, {0.8f, 0.6f, 1.3f}, {-0.8f, 0.6f, -1.3f}, {0.8f, 0.6f, -1.3f}};
        const char* names[4] = {"FL", "FR", "RL", "RR"};
        for (int i = 0; i < 4; ++i) {
            engine::GameObject* w = engine::GameObject::Create(names[i], r.root->transform());
            w->transform()->SetLocalPosition(corners[i]);
            auto* wc = w->AddComponent<engine::WheelCollider>();
            wc->SetRadius(0.33f);
            wc->SetMass(20.0f);
            wc->SetSuspensionDistance(0.25f);
            wc->SetSuspensionSpring({35000.0f, 4500.0f, 0.5f});
            r.colliders[i] = wc;
            auto* wheel = w->AddComponent<Wheel>();
            const bool front = i < 2;
            wheel->SteerPercent = front ? 1.0f : 0.0f;
            // Exactly one axle drives: with rearDrive the two wheels that do not steer, otherwise
            // the two that do.
            wheel->DriveWheel = o.rearDrive ? !front : front;
            wheel->MaxBrakeTorque = 1500.0f;
            wheel->HandBrakeWheel = !front;
            r.wheels[i] = wheel;
            r.car->Wheels.push_back(wheel);
        }

        CarController& c = *r.car;
        c.StartEngineAtCreation = o.engineOn;
        c.Engine.MaxMotorTorque = 400.0f;
        c.Engine.MotorTorqueFromRpmCurve = engine::AnimationCurve::Constant(0, 8, 1.0f);
        c.Gearbox.AutomaticGearBox = o.automatic;
        c.Gearbox.GearsRatio = {3.5f, 2.1f, 1.4f, 1.0f};
        c.Gearbox.MainRatio = 4.0f;
        c.Gearbox.ReversGearRatio = 3.2f;
        // Falls in a straight line from 1 at 0 to 0.3 at 40, so it reads 0.65 at 20.
        c.Steer.SteerLimitCurve = engine::AnimationCurve::Linear(0, 1, 40, 0.3f);
        c.Steer.SteerChangeSpeedToVelocity = engine::AnimationCurve::Constant(0, 180, 100.0f);
        c.Steer.SteerChangeSpeedFromVelocity = engine::AnimationCurve::Constant(0, 180, 50.0f);
        c.Steer.HandBrakeAngularHelpCurve = engine::AnimationCurve::Constant(-10, 10, 3.0f);
        c.Steer.DriftResistanceCurve = engine::AnimationCurve::Linear(-5, -5, 5, 5);
        // Runs after the defaults, so its changes win, and before activation, so start-up code
        // sees them.
        tune(r);
        r.root->SetActive(true);
        return r;
    }
    static RigCar BuildCar(const RigOptions& o = {}) {
        return BuildCar(o, [](RigCar&) {});
    }

    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace curbside::testing
