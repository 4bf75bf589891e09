// Denting a car body: the Hatchback's damage controller on the proving ground, hit at the nose.
//   CarOneHit/rebuild:0|1     one record at 60 km/h against every body mesh of the car, with its
//                             upload (normals, bounds) and, with rebuild:1, the hull collider rebuild.
//   CarTenHits/rebuild:0|1    a batch of ten records across the nose, one upload.
//   CarPlainPass              the floor: a squared-distance test over the same vertices, nothing moved.
//   Panel20kOneHit / Panel20kPlainPass  the same on one 20,000-vertex panel with a car-sized hit.
//   CarStepFiftyQueued/rebuild:0|1/kmh:60|180, CarStepNoDamage  one physics step with 50 contacts
//                             queued (at 60 and 180 km/h), and the same step with none.
// Every hit meets a whole car: it is restored at once between iterations, outside the timing. The
// "moved" counter is the number of vertices the hit (or step) moved.
//   bench_damage_deform --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "src/damage/VehicleDamageController.h"

namespace {

using curbside::DamageData;
using curbside::VehicleDamageController;

struct World {
    std::unique_ptr<engine::Engine> engine;
    VehicleDamageController* car = nullptr;
    VehicleDamageController* panel = nullptr;
    std::vector<engine::Ref<engine::MeshCollider>> carColliders;
    engine::PhysicsSystem* physics = nullptr;

    World() {
        engine::Log::SetStderrEnabled(false);
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        engine = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        physics = &engine::InstallPhysics(*engine);
        engine->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        engine::SceneLoader::Install();
        // A world that cannot be set up says why and stops, rather than handing null cars to the cases.
        if (!engine::SceneManager::LoadSceneImmediate("ProvingGround")) {
            std::fprintf(stderr, "bench_damage_deform: scene \"ProvingGround\" did not load\n");
            std::exit(1);
        }
        engine::DataErrors errors;
        auto t = engine::Template::Load("templates/cars/Hatchback", errors);
        if (!t) {
            std::fprintf(stderr, "bench_damage_deform: templates/cars/Hatchback did not load\n%s\n", errors.ToString().c_str());
            std::exit(1);
        }
        engine::GameObject* go = engine::Instantiate(*t, {0, 0.05f, 0}, engine::Quaternion::identity());
        car = go->GetComponent<VehicleDamageController>();
        for (auto& e : car->DamageableMeshes) carColliders.push_back(e.Collider);
        car->MaxContactPoints = 10;

        // 141 × 141 = 19,881 vertices over a 4 m × 2 m panel standing across the nose.
        engine::GameObject* root = engine::GameObject::Create("PanelCar");
        root->SetActive(false);
        root->transform()->SetPosition({50, 5, 0});
        root->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        panel = root->AddComponent<VehicleDamageController>();
        panel->DamageDistanceCurve = engine::AnimationCurve({{0, 1, -1, -1}, {1, 0, -1, -1}});
        panel->DamageFactor = 1.5f;
        panel->MaxDeformRadiusInMaxMag = 3.5f;
        engine::GameObject* p = engine::GameObject::Create("Panel", root->transform());
        p->transform()->SetLocalPositionAndRotation({0, 0, 1}, engine::Quaternion::Euler(90, 0, 0));
        p->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::MeshGenerators::Plane(4, 2, 1, 1, 140));
        root->SetActive(true);
        engine->RunFrames(2);
    }
    static World& Get() {
        static World w;
        return w;
    }
    void SetRebuild(bool on) {
        for (std::size_t i = 0; i < car->DamageableMeshes.size(); ++i)
            car->DamageableMeshes[i].Collider = on ? carColliders[i] : engine::Ref<engine::MeshCollider>{};
    }
    // Hits the nose (or the panel) head-on at 60 km/h, spread across `count` points.
    static void Hit(VehicleDamageController* c, engine::Vector3 nose, int count) {
        for (int i = 0; i < count; ++i) {
            DamageData d;
            d.DamagePoint = nose + engine::Vector3(-0.6f + 1.2f * static_cast<float>(i) / std::max(1, count - 1), 0, 0);
            d.DamageForce = {0, 0, -16.7f};
            d.SurfaceNormal = {0, 0, -1};
            d.DamageMultiplier = 1.0f / static_cast<float>(count);
            c->AddDamageToQueue(d);
        }
        c->ChecDamageQueue();
    }
    // An instant restore between iterations (untimed), so every hit meets a whole car: start shape,
    // parts on their hinges, full health. A frame first, so what the last hit loosened and the restore
    // took away is really gone (it goes at the end of a frame) instead of piling up in the world.
    static void Reset(VehicleDamageController* c) {
        Get().engine->RunFrames(1);
        c->SmoothMeshRestore = false;
        c->MoveCarWhileRestoring = false;
        c->RestoreCar();
    }
    static std::size_t Vertices(const VehicleDamageController* c) {
        std::size_t n = 0;
        for (const auto& e : c->DamageableMeshes) n += e.Verts.size();
        return n;
    }
    static std::size_t Moved(const VehicleDamageController* c) {
        std::size_t n = 0;
        for (const auto& e : c->DamageableMeshes)
            for (std::size_t i = 0; i < e.Verts.size(); ++i) n += !(e.Verts[i].x == e.InitialVerts[i].x && e.Verts[i].y == e.InitialVerts[i].y && e.Verts[i].z == e.InitialVerts[i].z);
        return n;
    }
};

void Run(benchmark::State& state, VehicleDamageController* c, engine::Vector3 nose, int hits) {
    std::size_t moved = 0;
    for (auto _ : state) {
        World::Hit(c, nose, hits);
        state.PauseTiming();
        moved = World::Moved(c);
        World::Reset(c);
        state.ResumeTiming();
    }
    state.counters["vertices"] = static_cast<double>(World::Vertices(c));
    state.counters["moved"] = static_cast<double>(moved);
}

void CarOneHit(benchmark::State& state) {
    World& w = World::Get();
    w.SetRebuild(state.range(0) != 0);
    Run(state, w.car, {0, 0.7f, 1.97f}, 1);
}
BENCHMARK(CarOneHit)->ArgName("rebuild")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void CarTenHits(benchmark::State& state) {
    World& w = World::Get();
    w.SetRebuild(state.range(0) != 0);
    Run(state, w.car, {0, 0.7f, 1.97f}, 10);
}
BENCHMARK(CarTenHits)->ArgName("rebuild")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void PlainPass(benchmark::State& state, VehicleDamageController* c, engine::Vector3 hit) {
    for (auto _ : state) {
        int inside = 0;
        for (const auto& e : c->DamageableMeshes) {
            const engine::Vector3 p = e.Owner->InverseTransformPoint(hit);
            for (const engine::Vector3& v : e.Verts) inside += (v - p).sqrMagnitude() < 0.7f * 0.7f;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.counters["vertices"] = static_cast<double>(World::Vertices(c));
}

void CarPlainPass(benchmark::State& state) {
    PlainPass(state, World::Get().car, {0, 0.7f, 1.97f});
}
BENCHMARK(CarPlainPass)->Unit(benchmark::kMicrosecond);

void Panel20kOneHit(benchmark::State& state) {
    Run(state, World::Get().panel, {50, 5, 1}, 1);
}
BENCHMARK(Panel20kOneHit)->Unit(benchmark::kMicrosecond);

void Panel20kPlainPass(benchmark::State& state) {
    PlainPass(state, World::Get().panel, {50, 5, 1});
}
BENCHMARK(Panel20kPlainPass)->Unit(benchmark::kMicrosecond);

// One physics step of a car that has 50 contacts waiting: the controller's step works off its bounded
// batch (MaxContactPoints records), uploads and hands the dented hull to its collider, and the physics
// step rebuilds the collision shape and simulates. rebuild:0 leaves the colliders out; CarStepNoDamage
// is the same step with nothing queued, so the difference is the damage work of the step.
void CarStepFiftyQueued(benchmark::State& state) {
    World& w = World::Get();
    w.SetRebuild(state.range(0) != 0);
    VehicleDamageController* c = w.car;
    const int batch = c->MaxContactPoints;
    c->MaxContactPoints = 3;  // the cars' own rate
    std::size_t moved = 0;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        World::Reset(c);
        for (; c->QueueCount() < 50; ++i) {
            DamageData d;
            // Across the nose of the car wherever the steps have moved it.
            engine::Transform* t = c->transform();
            d.DamagePoint = t->TransformPoint({-0.6f + 1.2f * static_cast<float>(i % 10) / 9.0f, 0.5f + 0.04f * static_cast<float>(i / 10 % 10), 1.97f});
            d.DamageForce = t->TransformDirection({0, 0, -static_cast<float>(state.range(1)) / 3.6f});
            d.SurfaceNormal = t->TransformDirection({0, 0, -1});
            d.DamageMultiplier = 1.0f / 3.0f;
            c->AddDamageToQueue(d);
        }
        state.ResumeTiming();
        c->ChecDamageQueue();
        w.physics->OnFixedStep(0.02f);
        state.PauseTiming();
        moved = World::Moved(c);
        state.ResumeTiming();
    }
    state.counters["moved"] = static_cast<double>(moved);
    while (c->QueueCount() > 0) c->ChecDamageQueue();
    World::Reset(c);
    c->MaxContactPoints = batch;
}
// At 60 km/h, and at 180 km/h, where the force reaches MaxCollisionMagnitude and every record's radius
// spans the whole car: the heaviest step there is.
BENCHMARK(CarStepFiftyQueued)->ArgNames({"rebuild", "kmh"})->ArgsProduct({{0, 1}, {60, 180}})->Unit(benchmark::kMicrosecond);

void CarStepNoDamage(benchmark::State& state) {
    World& w = World::Get();
    w.SetRebuild(true);
    for (auto _ : state) {
        w.car->ChecDamageQueue();
        w.physics->OnFixedStep(0.02f);
    }
}
BENCHMARK(CarStepNoDamage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
