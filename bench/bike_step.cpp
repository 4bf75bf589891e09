// One physics step (0.02 s) of motorbikes riding the proving ground: the car logic the bike shares,
// its lean control, weight shift and crash check, its two rounded-tyre wheels and the world step, run
// through the frame loop with the null renderer. One bike, then 100 (a grid on the straight, part
// throttle with weaving, so every bike leans). A 50 Hz game has 20 ms for a whole step.
//   bench_bike_step --benchmark_counters_tabular=true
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
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "src/vehicles/BikeController.h"
#include "src/vehicles/CarScriptedControl.h"

namespace {

constexpr float kDt = 0.02f;
void BikeStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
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
    std::vector<curbside::CarScriptedControl*> drivers;
    for (int i = 0; i < count; ++i) {
        engine::DataErrors errors;
        auto t = engine::Template::Load("templates/bikes/Motorbike", errors);
        if (!t) {
            state.SkipWithError(errors.ToString().c_str());
            return;
        }
        // Six lanes 4 m apart on the straight, rows 10 m apart.
        const engine::Vector3 at{-10.0f + 4.0f * static_cast<float>(i % 6), 0.05f,
                                 -90.0f + 10.0f * static_cast<float>(i / 6)};
        engine::GameObject* go = engine::Instantiate(*t, at, engine::Quaternion::identity());
        auto* car = go->GetComponent<curbside::BikeController>();
        auto* driver = go->AddComponent<curbside::CarScriptedControl>();
        car->CarControl = driver;
        driver->Values.acceleration = 0.5f;
        drivers.push_back(driver);
    }
    engine->RunFrames(25);  // settle on the springs and pull away
    int step = 0;
    for (auto _ : state) {
        const float weave = 0.5f * std::sin(static_cast<float>(step++) * 0.03f);
        for (auto* d : drivers) d->Values.horizontal = weave;
        engine->RunFrames(1);
    }
    state.counters["bikes"] = static_cast<double>(count);
    engine.reset();
    engine::PhysicsWorld::Instance().ResetSettings();
    engine::Assets::Clear();
}
BENCHMARK(BikeStep)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
