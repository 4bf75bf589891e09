// The effects and lights of 20 sports coupes on the proving ground, driving circles with the
// handbrake pulled every other second, headlights on and half of them with the hazard lights blinking.
//   EffectsUpdate: one frame of every car's effects and lights work (CarVFX: wheel particles per
//     ground, skid marks, exhaust, boost; CarLighting: brake-light check), the game side only.
//   EffectsParticles: the particle systems those cars feed, advanced by one frame.
//   EffectsGather: the renderer's CPU pass for the frame (culling, light budget, particle, trail and
//     lamp-halo geometry) on the null backend, with everything else in the scene included.
//   bench_effects_update --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/InterfaceSetup.h"
#include "src/effects/CarLighting.h"
#include "src/effects/CarVFX.h"
#include "src/game/GameScenes.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/ICarControl.h"

namespace {

constexpr int kCars = 20;

// Full throttle on a steady lock; the handbrake every other second makes the rear slide.
class CircleControl : public engine::Behaviour, public curbside::ICarControl {
public:
    float Acceleration() const override { return 0.8f; }
    float BrakeReverse() const override { return 0.0f; }
    float Horizontal() const override { return 0.7f; }
    float Pitch() const override { return 0.0f; }
    bool HandBrake() const override { return static_cast<int>(engine::Time::time()) % 2 == 1; }
    bool Boost() const override { return false; }
};

struct Scene {
    std::unique_ptr<engine::Engine> engine;
    engine::RenderSystem* render = nullptr;
    std::vector<curbside::CarVFX*> vfx;
    std::vector<curbside::CarLighting*> lights;
    std::vector<engine::ParticleSystem*> systems;

    Scene() {
        engine::Log::SetStderrEnabled(false);
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        engine = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        render = &engine->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        engine::InstallInputAndInterface(*engine);
        engine::InstallPhysics(*engine);
        engine::ApplyPhysicsLayers();
        curbside::GameScenes::Register();
        if (!engine::SceneManager::LoadSceneImmediate("ProvingGround"))
            return;
        engine::DataErrors errors;
        auto t = engine::Template::Load("templates/cars/SportsCoupe", errors);
        if (!t)
            return;
        for (int i = 0; i < kCars; ++i) {
            auto* go = engine::Instantiate(*t, engine::Vector3{(i % 5) * 30.0f, 0.05f, (i / 5) * 30.0f},
                                           engine::Quaternion::identity());
            auto* car = go->GetComponent<curbside::CarController>();
            car->CarControl = static_cast<curbside::ICarControl*>(go->AddComponent<CircleControl>());
            vfx.push_back(go->GetComponentInChildren<curbside::CarVFX>());
            lights.push_back(go->GetComponentInChildren<curbside::CarLighting>());
        }
        // A camera over the field sees every car, so all of them count as visible.
        engine::GameObject* cam = engine::GameObject::Create("BenchCamera");
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::Camera>()->SetFarClipPlane(600);
        cam->transform()->SetPosition({60, 70, -60});
        cam->transform()->LookAt({60, 0, 45});
        engine->RunFrames(2);
        for (std::size_t i = 0; i < lights.size(); ++i) {
            lights[i]->SwitchMainLights();
            if (i % 2)
                lights[i]->TurnsEnable(curbside::TurnsStates::Alarm);
        }
        engine->RunFrames(150);  // up to speed, sliding, smoke and marks building up
        for (engine::ParticleSystem* ps : engine::FindObjectsOfType<engine::ParticleSystem>())
            systems.push_back(ps);
    }
    bool ok() const { return vfx.size() == kCars && vfx.front() && lights.front(); }
};

void EffectsUpdate(benchmark::State& state) {
    Scene s;
    if (!s.ok()) {
        state.SkipWithError("scene did not load");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.engine->RunFrames(1);  // the cars move on; their state is what the effects read
        state.ResumeTiming();
        for (curbside::CarVFX* v : s.vfx) v->Update();
        for (curbside::CarLighting* l : s.lights) l->Update();
    }
    int marks = 0;
    for (curbside::CarVFX* v : s.vfx) marks += v->TrailCount();
    state.counters["cars"] = kCars;
    state.counters["skid_marks"] = marks;
    state.counters["us_per_car"] =
        benchmark::Counter(static_cast<double>(kCars), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(EffectsUpdate)->Unit(benchmark::kMicrosecond)->Iterations(400);

void EffectsParticles(benchmark::State& state) {
    Scene s;
    if (!s.ok()) {
        state.SkipWithError("scene did not load");
        return;
    }
    int particles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.engine->RunFrames(1);
        state.ResumeTiming();
        for (engine::ParticleSystem* ps : s.systems) ps->Simulate(0.02f);
    }
    for (engine::ParticleSystem* ps : s.systems) particles += ps->particleCount();
    state.counters["particles"] = particles;
}
BENCHMARK(EffectsParticles)->Unit(benchmark::kMicrosecond)->Iterations(400);

void EffectsGather(benchmark::State& state) {
    Scene s;
    if (!s.ok()) {
        state.SkipWithError("scene did not load");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.engine->RunFrames(1);
        state.ResumeTiming();
        s.render->Render();
    }
    const engine::RenderStats& st = s.render->stats();
    state.counters["particles"] = st.particles;
    state.counters["trail_points"] = st.trailPoints;
    state.counters["halos"] = st.glows;
    state.counters["lights"] = static_cast<double>(s.render->lastFrame().lights.size());
}
BENCHMARK(EffectsGather)->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace

BENCHMARK_MAIN();
