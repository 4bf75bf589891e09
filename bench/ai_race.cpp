// Twenty cars racing round a ring on the proving ground, one 0.02 s physics step per iteration
// through the frame loop with the null renderer. With race drivers (path lookups, bend and car-ahead
// speeds, the five rays every 0.4 / 0.6 s), drift drivers (path lookups, the handbrake entry, one ray
// every 0.5 s), pursuers (each chasing the car ahead of it in its lane, no path), and the same cars on
// plain scripted controls: the difference is what the AI costs. Also each driver's own step called
// directly (no physics).
//   bench_ai_race --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/math/Mathf.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "src/ai/AIPath.h"
#include "src/ai/DriftAIConfigAsset.h"
#include "src/ai/DriftAIControl.h"
#include "src/ai/PursuitAIConfigAsset.h"
#include "src/ai/PursuitAIControl.h"
#include "src/ai/RaceAIConfigAsset.h"
#include "src/ai/RaceAIControl.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/CarScriptedControl.h"

namespace {

constexpr float kDt = 0.02f;
constexpr int kCars = 20;
constexpr float kRadius = 150.0f;  // m
const engine::Vector3 kCentre{-400.0f, 0.0f, 700.0f};
const char* const kTemplates[] = {"Hatchback", "SportsCoupe", "HeavyAWD"};

enum class Driver { Race, Drift, Pursuit, Scripted };

struct Race {
    std::unique_ptr<engine::Engine> engine;
    std::vector<curbside::BaseAIControl*> drivers;
};

engine::Vector3 OnRing(float a, float r) {
    return kCentre + engine::Vector3{r * std::sin(a), 0.0f, r * std::cos(a)};
}

// AI drivers of one kind, or a scripted control holding a steady part throttle.
bool Setup(Race& race, Driver kind, benchmark::State& state) {
    engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
    engine::Assets::Clear();
    race.engine = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = kDt});
    engine::PhysicsWorld::Instance().ResetSettings();
    engine::InstallPhysics(*race.engine);
    race.engine->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
    engine::SceneLoader::Install();
    if (!engine::SceneManager::LoadSceneImmediate("ProvingGround")) {
        state.SkipWithError("ProvingGround failed to load");
        return false;
    }
    engine::GameObject* go = engine::GameObject::Create("Ring");
    go->SetActive(false);
    auto* path = go->AddComponent<curbside::AIPath>();
    for (int i = 0; i < 24; ++i) {
        engine::GameObject* w = engine::GameObject::Create("WP", go->transform());
        w->transform()->SetPosition(OnRing(static_cast<float>(i) / 24.0f * 2.0f * engine::Mathf::PI, kRadius));
        path->Waypoints.push_back({w->transform(), 4.0f, 4.0f, 20.0f});
    }
    go->SetActive(true);
    auto settings = std::make_shared<curbside::RaceAIConfigAsset>();
    auto driftSettings = std::make_shared<curbside::DriftAIConfigAsset>();
    driftSettings->AIConfig.MaxSpeed = 24.0f;
    driftSettings->AIConfig.MinSpeed = 9.0f;
    auto pursuitSettings = std::make_shared<curbside::PursuitAIConfigAsset>();
    pursuitSettings->AIConfig.MaxSpeed = 20.0f;
    pursuitSettings->AIConfig.OffsetToTargetPoint = 0.5f;
    pursuitSettings->AIConfig.SpeedFactorToTargetPoint = 0.3f;
    pursuitSettings->PursuitAIConfig.HitDellayTime = 1.0f;
    std::vector<engine::GameObject*> cars;
    for (int i = 0; i < kCars; ++i) {
        engine::DataErrors errors;
        auto t = engine::Template::Load(std::string("templates/cars/") + kTemplates[i % 3], errors);
        if (!t) {
            state.SkipWithError(errors.ToString().c_str());
            return false;
        }
        // In pairs round the ring, facing along it (clockwise seen from above).
        const float a = static_cast<float>(i / 2) / (kCars / 2) * 2.0f * engine::Mathf::PI;
        const engine::Vector3 at = OnRing(a, kRadius + (i % 2 == 0 ? -2.5f : 2.5f)) + engine::Vector3{0, 0.05f, 0};
        engine::GameObject* car =
            engine::Instantiate(*t, at, engine::Quaternion::Euler(0.0f, a * engine::Mathf::Rad2Deg + 90.0f, 0.0f));
        car->GetComponent<curbside::CarController>()->StartEngineAtCreation = true;
        cars.push_back(car);
        if (kind == Driver::Race) {
            auto* d = car->AddComponent<curbside::RaceAIControl>();
            d->AIPath = path;
            d->AIConfigAsset = settings;
            race.drivers.push_back(d);
        } else if (kind == Driver::Drift) {
            auto* d = car->AddComponent<curbside::DriftAIControl>();
            d->AIPath = path;
            d->AIConfigAsset = driftSettings;
            race.drivers.push_back(d);
        } else if (kind == Driver::Pursuit) {
            auto* d = car->AddComponent<curbside::PursuitAIControl>();
            d->AIConfigAsset = pursuitSettings;
            race.drivers.push_back(d);
        } else {
            auto* c = car->AddComponent<curbside::CarScriptedControl>();
            c->Values.acceleration = 0.4f;
            c->Values.horizontal = 0.15f;
            car->GetComponent<curbside::CarController>()->CarControl = c;
        }
    }
    // Each pursuer chases the car ahead of it in its lane (in sight, under 100 m away).
    if (kind == Driver::Pursuit)
        for (int i = 0; i < kCars; ++i)
            static_cast<curbside::PursuitAIControl*>(race.drivers[static_cast<std::size_t>(i)])->TargetRB =
                cars[static_cast<std::size_t>((i + 2) % kCars)]->GetComponent<engine::Rigidbody>();
    race.engine->RunFrames(250);  // 5 s: off the line and up to racing speed
    return true;
}

void WholeStep(benchmark::State& state, Driver kind) {
    Race race;
    if (!Setup(race, kind, state))
        return;
    for (auto _ : state) race.engine->RunFrames(1);
    state.counters["cars"] = kCars;
    state.counters["per_car_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCars, benchmark::Counter::kIsRate |
                                                                                benchmark::Counter::kInvert);
    race.engine.reset();
    engine::Assets::Clear();
}

void AIRaceStep(benchmark::State& state) { WholeStep(state, Driver::Race); }
void AIDriftStep(benchmark::State& state) { WholeStep(state, Driver::Drift); }
void AIPursuitStep(benchmark::State& state) { WholeStep(state, Driver::Pursuit); }
void ScriptedStep(benchmark::State& state) { WholeStep(state, Driver::Scripted); }

// The drivers' physics step alone, all twenty per iteration; game time stands still, so the rays are
// not cast again (their cost is in the difference of the whole steps).
void DriverStepOnly(benchmark::State& state, Driver kind) {
    Race race;
    if (!Setup(race, kind, state))
        return;
    for (auto _ : state)
        for (curbside::BaseAIControl* d : race.drivers) d->FixedUpdate();
    state.counters["per_car_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCars, benchmark::Counter::kIsRate |
                                                                                benchmark::Counter::kInvert);
    race.engine.reset();
    engine::Assets::Clear();
}

}  // namespace

void RaceDriverStepOnly(benchmark::State& state) { DriverStepOnly(state, Driver::Race); }
void DriftDriverStepOnly(benchmark::State& state) { DriverStepOnly(state, Driver::Drift); }
void PursuitDriverStepOnly(benchmark::State& state) { DriverStepOnly(state, Driver::Pursuit); }

BENCHMARK(AIRaceStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(AIDriftStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(AIPursuitStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(ScriptedStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(RaceDriverStepOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(DriftDriverStepOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(PursuitDriverStepOnly)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
