// One fixed step (0.02 s) of a 1,200 kg box on four wheels: our wheel colliders at 100 sub-steps,
// next to the same box on Bullet's own ray-cast vehicle. Both figures include the world step. Then
// the tyre solver alone for a few cars at once.
//   bench_wheel_collider --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TyreSolver.h"
#include "engine/physics/WheelCollider.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;
constexpr float kMass = 1200.0f;
constexpr float kRadius = 0.35f;
const Vector3 kCorners[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};

// Coasting through a gentle curve at about 10 m/s, so the tyres carry side load every step.
void WheelColliderStep(benchmark::State& state) {
    Engine engine(EngineOptions{.headless = true});
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({4000, 1, 4000});
    GameObject* car = GameObject::Create("Car");
    car->transform()->SetPosition({0, 0.5f, 0});
    auto* box = car->AddComponent<BoxCollider>();
    box->SetSize({1.8f, 0.6f, 4.2f});
    box->SetCenter({0, 0.25f, 0});
    auto* body = car->AddComponent<Rigidbody>();
    body->SetMass(kMass);
    body->SetCenterOfMass(Vector3::zero());
    WheelCollider* wheels[4];
    for (int i = 0; i < 4; ++i) {
        GameObject* w = GameObject::Create("Wheel", car->transform());
        w->transform()->SetLocalPosition(kCorners[i]);
        wheels[i] = w->AddComponent<WheelCollider>();
        wheels[i]->SetRadius(kRadius);
        wheels[i]->ConfigureVehicleSubsteps(40.0f, 100, 100);
    }
    wheels[0]->SetSteerAngle(3.0f);
    wheels[1]->SetSteerAngle(3.0f);
    wheels[2]->SetMotorTorque(0.0f);
    wheels[3]->SetMotorTorque(0.0f);
    body->SetVelocity({0, 0, 10});
    PhysicsWorld& world = PhysicsWorld::Instance();
    for (int i = 0; i < 50; ++i) world.Step(kDt);
    // The wheels' listener runs first in the step; one added after it marks where they finish.
    using Clock = std::chrono::steady_clock;
    Clock::time_point stepStart, wheelsDone;
    auto token = world.AddPreStepListener([&](float) { wheelsDone = Clock::now(); });
    double wheelSeconds = 0.0;
    for (auto _ : state) {
        stepStart = Clock::now();
        world.Step(kDt);
        wheelSeconds += std::chrono::duration<double>(wheelsDone - stepStart).count();
        benchmark::ClobberMemory();
    }
    world.RemovePreStepListener(token);
    state.counters["wheels_us"] = wheelSeconds * 1e6 / double(state.iterations());
    state.counters["speed_mps"] = body->velocity().magnitude();
}
BENCHMARK(WheelColliderStep)->Unit(benchmark::kMicrosecond);

// The same body on btRaycastVehicle in a bare Bullet world, stepping once per fixed step (Bullet's
// vehicle updates once per internal step) or in 100 internal steps to match our sub-steps.
void BulletRaycastVehicleStep(benchmark::State& state) {
    const int internalSteps = static_cast<int>(state.range(0));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});

    // A plane: Bullet's vehicle ray caster uses the default ray test, which is inexact on large boxes.
    btStaticPlaneShape groundShape({0, 1, 0}, 0);
    btDefaultMotionState groundMotion(btTransform::getIdentity());
    btRigidBody groundBody(btRigidBody::btRigidBodyConstructionInfo(0, &groundMotion, &groundShape));
    world.addRigidBody(&groundBody);

    btCompoundShape chassisShape;
    btBoxShape box({0.9f, 0.3f, 2.1f});
    chassisShape.addChildShape(btTransform(btQuaternion::getIdentity(), {0, 0.25f, 0}), &box);
    btVector3 inertia;
    chassisShape.calculateLocalInertia(kMass, inertia);
    btDefaultMotionState chassisMotion(btTransform(btQuaternion::getIdentity(), {0, 0.5f, 0}));
    btRigidBody chassis(
        btRigidBody::btRigidBodyConstructionInfo(kMass, &chassisMotion, &chassisShape, inertia));
    chassis.setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(&chassis);

    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = 35000.0f / (kMass / 4);
    tuning.m_suspensionDamping = 4500.0f / (kMass / 4) * 0.5f;
    tuning.m_suspensionCompression = 4500.0f / (kMass / 4) * 0.5f;
    tuning.m_maxSuspensionTravelCm = 30.0f;
    tuning.m_frictionSlip = 1.0f;
    btDefaultVehicleRaycaster raycaster(&world);
    btRaycastVehicle vehicle(tuning, &chassis, &raycaster);
    vehicle.setCoordinateSystem(0, 1, 2);
    world.addAction(&vehicle);
    for (int i = 0; i < 4; ++i) {
        btVector3 p(kCorners[i].x, kCorners[i].y, kCorners[i].z);
        vehicle.addWheel(p, {0, -1, 0}, {-1, 0, 0}, 0.3f, kRadius, tuning, i < 2);
    }
    vehicle.setSteeringValue(btScalar(0.05), 0);
    vehicle.setSteeringValue(btScalar(0.05), 1);
    vehicle.applyEngineForce(0.0f, 2);
    vehicle.applyEngineForce(0.0f, 3);
    chassis.setLinearVelocity({0, 0, 10});
    const btScalar fixed = kDt / btScalar(internalSteps);
    for (int i = 0; i < 50; ++i) world.stepSimulation(kDt, internalSteps, fixed);
    for (auto _ : state) {
        world.stepSimulation(kDt, internalSteps, fixed);
        benchmark::ClobberMemory();
    }
    state.counters["speed_mps"] = chassis.getLinearVelocity().length();
    world.removeAction(&vehicle);
    world.removeRigidBody(&chassis);
    world.removeRigidBody(&groundBody);
}
BENCHMARK(BulletRaycastVehicleStep)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// The tyre solver alone: one fixed step of `range(0)` cars (four grounded wheels each, 100
// sub-steps, pulling away through a gentle curve) stepped together, as the wheel groups hand them
// over. With eight-wide vectors where the processor has them (`range(1)` 1) or four-wide only (0).
void TyreSolverStep(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    TyreSolver::AllowWideLanes(state.range(1) != 0);
    std::vector<TyreBody> bodies(static_cast<size_t>(cars));
    std::vector<std::vector<TyreContact>> wheels(static_cast<size_t>(cars));
    std::vector<TyreSolver::Job> jobs;
    for (int c = 0; c < cars; ++c) {
        TyreBody& b = bodies[static_cast<size_t>(c)];
        b.inverseMass = 1.0f / kMass;
        b.inverseInertia = {1.0f / 1500.0f, 1.0f / 1700.0f, 1.0f / 600.0f};
        b.centerOfMass = {4.0f * float(c), 0.5f, 0.0f};
        b.velocity = {0.0f, 0.0f, 8.0f + float(c)};
        for (int i = 0; i < 4; ++i) {
            TyreContact w;
            w.radius = kRadius;
            w.inertia = 1.2f;
            w.dampingRate = 0.25f;
            w.motorTorque = i >= 2 ? 400.0f : 0.0f;
            w.forwardFriction = WheelFrictionCurve::DefaultForward();
            w.sidewaysFriction = WheelFrictionCurve::DefaultSideways();
            w.grounded = true;
            w.load = kMass * 9.81f / 4.0f;
            w.point = b.centerOfMass + kCorners[i] - Vector3(0, 0.5f, 0);
            w.applicationPoint = w.point + Vector3(0, 0.1f, 0);
            w.forward = Quaternion::Euler(0.0f, i < 2 ? 3.0f : 0.0f, 0.0f) * Vector3::forward();
            w.sideways = Vector3::Cross(Vector3::up(), w.forward);
            w.angularVelocity = b.velocity.z / kRadius;
            wheels[static_cast<size_t>(c)].push_back(w);
        }
        jobs.push_back({&b, Vector3(0, 0, 0), Vector3(0, 0, 0), wheels[static_cast<size_t>(c)], 100});
    }
    for (auto _ : state) {
        TyreSolver::StepTogether(jobs, kDt);
        benchmark::ClobberMemory();
    }
    TyreSolver::AllowWideLanes(true);
    state.counters["cars"] = cars;
}
BENCHMARK(TyreSolverStep)->ArgsProduct({{1, 2, 3, 4, 100}, {1, 0}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
