// CPU time of one rendered frame of the render test scene grown to 1,000 mesh renderers: gathering,
// frustum culling, shadow-caster selection, particle and trail geometry, and the backend's submission.
// The null case needs no display; the GL case runs when a display is available (xvfb-run gives Mesa's
// llvmpipe) and reports itself as skipped otherwise.
//   RenderFrameNull          the whole CPU side, every list built, as for a drawing backend
//   RenderFrameNullHeadless  what a headless run does with the null backend: trails and visibility
//   Level1Gl                 level 1 of the game through GL: its draw calls per frame
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/InterfaceSetup.h"
#include "src/game/AutopilotSession.h"
#include "src/game/GameScenes.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlBackend.h"
#include "tests/render/TestScene.h"

using namespace engine;

namespace {
void Populate(testscene::Scene& s) {
    // A 20 x 20 grid of boxes plus car bodies, spread over the ground; about half behind or beside the
    // camera so culling has work to do.
    auto box = MeshGenerators::Box({0.8f, 0.8f, 0.8f});
    auto body = MeshGenerators::CarBody();
    auto grey = testscene::Mat(s, "Grey", Color(0.7f, 0.7f, 0.7f, 1));
    int n = 0;
    for (int z = 0; z < 40 && n < 993; ++z)
        for (int x = 0; x < 25 && n < 993; ++x, ++n) {
            const Vector3 p(-24.0f + x * 2.0f, 0.4f, -30.0f + z * 2.0f);
            testscene::Add("Filler", n % 50 == 0 ? body : box, grey, p);
        }
}

void RunFrames(benchmark::State& state, RenderSystem& render, bool full = true) {
    render.SetFullFrames(full);
    Engine engine;
    QualitySettings::SetQualityLevel(2);
    auto s = testscene::Build();
    testscene::LayTrail(s, Time::time());
    Populate(s);
    render.Render();  // first frame uploads every mesh; measure the steady state
    for (auto _ : state) {
        render.Render();
        // Reading the numbers builds a headless frame's lists, so only a full frame reads them here.
        if (full)
            benchmark::DoNotOptimize(render.stats().visible);
    }
    state.counters["renderers"] = render.stats().renderers;
    state.counters["visible"] = render.stats().visible;
    state.counters["draws"] = render.stats().drawItems;
}

void BM_RenderFrameNull(benchmark::State& state) {
    RenderSystem render(std::make_unique<NullBackend>());
    RunFrames(state, render);
}
BENCHMARK(BM_RenderFrameNull)->Unit(benchmark::kMillisecond);

void BM_RenderFrameNullHeadless(benchmark::State& state) {
    RenderSystem render(std::make_unique<NullBackend>());
    RunFrames(state, render, false);
}
BENCHMARK(BM_RenderFrameNullHeadless)->Unit(benchmark::kMillisecond);

void BM_RenderFrameGl(benchmark::State& state) {
    WindowConfig wc;
    wc.width = 1280;
    wc.height = 720;
    wc.vSync = false;
    if (!Application::OpenWindow(wc)) {
        state.SkipWithError("no display (run under xvfb-run for llvmpipe)");
        return;
    }
    {
        auto gl = std::make_unique<GlBackend>();
        if (!gl->ok()) {
            state.SkipWithError("GL backend failed");
        } else {
            RenderSystem render(std::move(gl));
            RunFrames(state, render);
        }
    }
    Application::CloseWindow();
}
BENCHMARK(BM_RenderFrameGl)->Unit(benchmark::kMillisecond)->UseRealTime();

// The GL calls the backend makes for a frame, from the lists it is given: one per shadow caster, draw
// item and effect batch of each view, per command of the world-space lists in each view and of the
// overlay.
int DrawCallsOf(const RenderFrame& f) {
    auto listCalls = [](const DrawList2D& l) {
        int n = 0;
        for (const auto& c : l.commands())
            if (c.vertexCount)
                ++n;
        return n;
    };
    int n = 0;
    for (const ViewData& v : f.views) {
        if (v.shadows && f.shadowResolution > 0)
            n += static_cast<int>(v.shadowCasters.size());
        n += static_cast<int>(v.opaque.size() + v.terrain.size() + v.transparent.size() + v.effectBatches.size());
        for (const DrawList2D* wl : f.worldLists) n += listCalls(*wl);
    }
    if (f.overlay)
        n += listCalls(*f.overlay);
    return n;
}

// Level 1 as the game starts it (fresh data: level 1), driven by the autopilot, at the quality the
// game starts with; 100 frames after a second of driving.
void BM_Level1Gl(benchmark::State& state) {
    WindowConfig wc;
    wc.width = 1280;
    wc.height = 720;
    wc.vSync = false;
    if (!Application::OpenWindow(wc)) {
        state.SkipWithError("no display (run under xvfb-run for llvmpipe)");
        return;
    }
    {
        auto gl = std::make_unique<GlBackend>();
        if (!gl->ok()) {
            state.SkipWithError("GL backend failed");
        } else {
            Log::SetStderrEnabled(false);
            Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
            Assets::Clear();
            const auto data = std::filesystem::temp_directory_path() /
                              ("curbside-bench-draws-" + std::to_string(::getpid()));
            std::filesystem::remove_all(data);
            PlayerPrefs::SetDataDirectory(data);
            Engine engine(EngineOptions{.forcedFrameTime = 0.02f});
            auto& render = engine.AddSubsystem<RenderSystem>(std::move(gl));
            PhysicsWorld::Instance().ResetSettings();
            InstallInputAndInterface(engine);
            InstallPhysics(engine);
            ApplyPhysicsLayers();
            SceneManager::ClearBuild();
            curbside::GameScenes::Register();
            if (!SceneManager::LoadSceneImmediate("Game")) {
                state.SkipWithError("the Game scene did not load");
            } else {
                GameObject::Create("Autopilot")->AddComponent<curbside::AutopilotSession>();
                engine.RunFrames(50);
                double calls = 0, items = 0;
                int frames = 0;
                for (auto _ : state) {
                    engine.Frame();
                    calls += DrawCallsOf(render.lastFrame());
                    items += render.stats().drawItems;
                    ++frames;
                }
                state.counters["draw_calls"] = calls / std::max(frames, 1);
                state.counters["mesh_draws"] = items / std::max(frames, 1);
                state.counters["shadow_casters"] = render.stats().shadowCasters;
                state.counters["renderers"] = render.stats().renderers;
                state.counters["visible"] = render.stats().visible;
            }
            Assets::Clear();
            std::filesystem::remove_all(data);
        }
    }
    Application::CloseWindow();
}
BENCHMARK(BM_Level1Gl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);
}  // namespace

BENCHMARK_MAIN();
