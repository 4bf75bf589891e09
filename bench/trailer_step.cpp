// One physics step (0.02 s) of a car towing the box trailer on the proving ground, against the
// same car alone: the trailer's own step (leg, joint checks, wheel torques), its two wheels and the
// hitch joint in the world step. Run through the frame loop with the null renderer. Also the trailer
// bay's per-step rules on their own.
//   bench_trailer_step --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "src/game/Orb_FinishLineCollisionDetection.h"
#include "src/game/TrailerAutopilot.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/CarScriptedControl.h"
#include "src/vehicles/TrailerController.h"

namespace {

constexpr float kDt = 0.02f;

engine::GameObject* Spawn(const std::string& name, engine::Vector3 at, benchmark::State& state) {
    engine::DataErrors errors;
    auto t = engine::Template::Load(name, errors);
    if (!t) {
        state.SkipWithError(errors.ToString().c_str());
        return nullptr;
    }
    return engine::Instantiate(*t, at, engine::Quaternion::identity());
}

void TowStep(benchmark::State& state) {
    const bool towing = state.range(0) != 0;
    engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
    engine::Assets::Clear();
    auto engine =
        std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = kDt});
    engine::PhysicsWorld::Instance().ResetSettings();
    engine::InstallPhysics(*engine);
    engine->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
    engine::SceneLoader::Install();
    if (!engine::SceneManager::LoadSceneImmediate("ProvingGround")) {
        state.SkipWithError("ProvingGround failed to load");
        return;
    }
    engine::GameObject* go = Spawn("templates/cars/Hatchback", {0, 0.05f, -80}, state);
    if (!go)
        return;
    auto* car = go->GetComponent<curbside::CarController>();
    auto* driver = go->AddComponent<curbside::CarScriptedControl>();
    car->CarControl = driver;
    if (towing) {
        const float behind = -car->TrailerConnectorPosition->localPosition().z + 1.95f + 0.05f;
        engine::GameObject* t = Spawn("templates/trailers/BoxTrailer", {0, 0.05f, -80 - behind}, state);
        if (!t)
            return;
        car->NearestTrailer = t->GetComponent<curbside::TrailerController>();
        engine->RunFrames(30);
        car->TryConnectDisconnectTrailer();
    }
    engine->RunFrames(60);  // settled, hitch closed
    driver->Values.acceleration = 0.6f;
    int step = 0;
    for (auto _ : state) {
        driver->Values.horizontal = 0.1f * std::sin(static_cast<float>(step++) * 0.05f);
        engine->RunFrames(1);
    }
    state.counters["trailer"] = towing ? 1.0 : 0.0;
    engine.reset();
    engine::PhysicsWorld::Instance().ResetSettings();
    engine::Assets::Clear();
}
BENCHMARK(TowStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The per-step rules of the trailer bay: the finish's test that the trailer stands inside the bay
// (run every step while the trailer touches the bay), and the reversing driver's hitch-angle steer.
void BayRules(benchmark::State& state) {
    const curbside::GroundRect bay{{10, 20}, {1.6f, 2.75f}, 90};
    curbside::GroundRect body{{10, 20}, {0.98f, 1.9f}, 272};
    float phi = 3.0f, sink = 0.0f;
    for (auto _ : state) {
        body.yaw += 0.01f;
        const bool inside = curbside::Orb_FinishLineCollisionDetection::StandsIn(bay, body);
        const float want = curbside::TrailerAutopilot::WantedHitchAngle(-8.0f, 3.0f, 2.45f, 40.0f);
        sink += curbside::TrailerAutopilot::ReverseSteer(phi, want, 2.5f, 0.95f, 2.45f, 1.5f) + (inside ? 1.0f : 0.0f);
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BayRules)->Unit(benchmark::kNanosecond);

}  // namespace
BENCHMARK_MAIN();
