// The first car rolling across the vehicle test scene at about 10 m/s.
//   VehicleGameStep: the vehicle's and its four wheels' own physics-step work (speed, angle,
//     grounding, slips, ground lookup, stiffness, brakes, anti-roll), without the world step.
//   VehicleFrame: a whole headless frame with that car (one fixed step: the game step, wheel
//     colliders at 100 sub-steps and Bullet, then the frame and late-frame work and culling).
//   bench_vehicle_step --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "src/vehicles/VehicleController.h"
#include "src/vehicles/Wheel.h"

namespace {

struct Scene {
    std::unique_ptr<engine::Engine> engine;
    curbside::VehicleController* car = nullptr;

    Scene() {
        engine::Log::SetStderrEnabled(false);
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        engine = std::make_unique<engine::Engine>(
            engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine::InstallPhysics(*engine);
        engine->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        engine::SceneLoader::Install();
        if (!engine::SceneManager::LoadSceneImmediate("VehicleTest"))
            return;
        if (engine::GameObject* root = engine::GameObject::Find("FirstCar"))
            car = root->GetComponent<curbside::VehicleController>();
        if (!car)
            return;
        engine->RunFrames(50);  // settled
    }
    // Keeps the car rolling straight on at 10 m/s, back to the start when it nears the edge.
    void KeepRolling() {
        engine::Rigidbody* rb = car->RB;
        if (rb->position().z > 25.0f) {
            rb->SetPosition({0, 0.0f, -25.0f});
            rb->SetVelocity(rb->velocity());
        }
        if (car->CurrentSpeed < 9.0f)
            rb->SetVelocity(car->transform()->forward() * 10.0f);
    }
};

void VehicleGameStep(benchmark::State& state) {
    Scene s;
    if (!s.car) {
        state.SkipWithError("vehicle test scene did not load");
        return;
    }
    s.KeepRolling();
    s.engine->RunFrames(5);
    for (auto _ : state) {
        s.car->FixedUpdate();
        for (auto& w : s.car->Wheels) w->FixedUpdate();
        benchmark::DoNotOptimize(s.car->VelocityAngle);
    }
}
BENCHMARK(VehicleGameStep);

void VehicleFrame(benchmark::State& state) {
    Scene s;
    if (!s.car) {
        state.SkipWithError("vehicle test scene did not load");
        return;
    }
    for (auto _ : state) {
        s.KeepRolling();
        s.engine->RunFrames(1);
    }
    state.counters["speed m/s"] = s.car->CurrentSpeed;
}
BENCHMARK(VehicleFrame);

}  // namespace

BENCHMARK_MAIN();
