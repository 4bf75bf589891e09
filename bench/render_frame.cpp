// CPU time of one rendered frame of the render test scene grown to 1,000 mesh renderers: gathering,
// frustum culling, shadow-caster selection, particle and trail geometry, and the backend's submission.
// The null case needs no display; the GL case runs when a display is available (xvfb-run gives Mesa's
// llvmpipe) and reports itself as skipped otherwise.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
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

void RunFrames(benchmark::State& state, RenderSystem& render) {
    Engine engine;
    QualitySettings::SetQualityLevel(2);
    auto s = testscene::Build();
    testscene::LayTrail(s, Time::time());
    Populate(s);
    render.Render();  // first frame uploads every mesh; measure the steady state
    for (auto _ : state) {
        render.Render();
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
}  // namespace

BENCHMARK_MAIN();
