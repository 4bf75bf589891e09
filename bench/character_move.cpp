// One frame's move of the on-foot character's capsule: walking across a car park of 200 static
// boxes (kerbs, parked cars, walls) and 20 resting bodies, turning along a circle so it keeps meeting
// the kerbs (steps up and down) and sliding along the walls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;

void Box(Vector3 p, Vector3 size) {
    GameObject* g = GameObject::Create("Block");
    g->transform()->SetPosition(p);
    g->AddComponent<BoxCollider>()->SetSize(size);
}

void BM_CharacterMove_CarPark(benchmark::State& state) {
    auto engine = std::make_unique<Engine>(EngineOptions{.headless = true});
    PhysicsWorld& world = PhysicsWorld::Instance();
    Box({0, -0.5f, 0}, {200, 1, 200});
    for (int i = 0; i < 200; ++i) {
        float x = static_cast<float>(i % 20) * 4.0f - 40.0f, z = static_cast<float>(i / 20) * 4.0f - 20.0f;
        if (i % 3 == 0)
            Box({x, 0.075f, z}, {3, 0.15f, 0.5f});  // kerb
        else if (i % 3 == 1)
            Box({x, 0.7f, z}, {1.8f, 1.4f, 4.3f});  // parked car
        else
            Box({x, 1.0f, z}, {0.3f, 2.0f, 3.0f});  // wall
    }
    for (int i = 0; i < 20; ++i) {
        GameObject* g = GameObject::Create("Crate");
        g->transform()->SetPosition({static_cast<float>(i) * 2.0f - 20.0f, 0.5f, 25.0f});
        g->AddComponent<BoxCollider>();
        g->AddComponent<Rigidbody>();
    }
    for (int i = 0; i < 100; ++i) world.Step(kDt);
    GameObject* walker = GameObject::Create("Walker");
    walker->transform()->SetPosition({0, 0.92f, 0});
    CharacterController* mover = walker->AddComponent<CharacterController>();
    int frame = 0;
    for (auto _ : state) {
        float a = static_cast<float>(frame++) * 0.01f;
        mover->SimpleMove({5.0f * std::cos(a), 0, 5.0f * std::sin(a)}, kDt);
        benchmark::DoNotOptimize(mover->isGrounded());
    }
}
BENCHMARK(BM_CharacterMove_CarPark);

}  // namespace

BENCHMARK_MAIN();
