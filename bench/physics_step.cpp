// One fixed physics step of a busy scene: 500 bodies resting (asleep after settling) on the ground
// and 50 boxes colliding with each other and the ground.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;

Rigidbody* MakeBox(Vector3 p) {
    GameObject* g = GameObject::Create("Box");
    g->transform()->SetPosition(p);
    g->AddComponent<BoxCollider>();
    return g->AddComponent<Rigidbody>();
}

void BM_PhysicsStep_500Resting_50Colliding(benchmark::State& state) {
    auto engine = std::make_unique<Engine>(EngineOptions{.headless = true});
    PhysicsWorld& world = PhysicsWorld::Instance();
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
    // Resting: a 25 × 20 grid of separate boxes, 2 m apart.
    for (int i = 0; i < 500; ++i)
        MakeBox({static_cast<float>(i % 25) * 2.0f - 25.0f, 0.5f, static_cast<float>(i / 25) * 2.0f - 20.0f});
    for (int i = 0; i < 200; ++i) world.Step(kDt);  // settle and fall asleep
    // Colliding: 50 boxes kept in motion in a pen far from the resting ones.
    Rigidbody* moving[50];
    for (int i = 0; i < 50; ++i)
        moving[i] = MakeBox(
            {100.0f + static_cast<float>(i % 10) * 1.1f, 0.5f + static_cast<float>(i / 10) * 1.1f, 100.0f});
    int step = 0;
    for (auto _ : state) {
        // Every second, throw them at each other again so contacts keep starting and ending.
        if (step % 50 == 0) {
            for (int i = 0; i < 50; ++i) {
                Vector3 toCentre = Vector3{105, 2, 100} - moving[i]->position();
                moving[i]->SetVelocity(toCentre.normalized() * 6.0f + Vector3{0, 3, 0});
            }
        }
        world.Step(kDt);
        ++step;
    }
    state.counters["bodies"] = 550;
    engine.reset();
}
BENCHMARK(BM_PhysicsStep_500Resting_50Colliding)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
