// Level 1's chase view drawn through OpenGL on the Low and the High quality level: CPU time of one
// rendered frame (gathering, culling, the sky, shadow and lit passes' submission), with the draws,
// shadow casters and triangles of that frame as counters. Under xvfb-run this is Mesa's llvmpipe, so
// the times are context for comparing changes, not a phone's figures; the counts hold anywhere.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlBackend.h"
#include "tests/scenarios/GameTestSupport.h"

using namespace engine;

namespace {

void BM_LevelOneChaseGl(benchmark::State& state) {
    const int quality = static_cast<int>(state.range(0));
    Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
    Assets::Clear();
    const auto dataDir = std::filesystem::temp_directory_path() / ("curbside-look-bench-" + std::to_string(::getpid()));
    PlayerPrefs::SetDataDirectory(dataDir);
    {
        Engine engine(EngineOptions{.forcedFrameTime = 0.02f});
        WindowConfig wc;
        wc.width = 1280;
        wc.height = 720;
        wc.vSync = false;
        if (!Application::OpenWindow(wc)) {
            state.SkipWithError("no display (run under xvfb-run for llvmpipe)");
            return;
        }
        Screen::SetSize(1280, 720);
        auto gl = std::make_unique<GlBackend>();
        if (!gl->ok()) {
            state.SkipWithError("GL backend failed");
        } else {
            RenderSystem& render = engine.AddSubsystem<RenderSystem>(std::move(gl));
            QualitySettings::SetQualityLevel(quality);
            curbside::scenarios::InstallGameSystems(engine);
            PlayerPrefs::SetInt("CurrentLevel", 1);
            if (!SceneManager::LoadSceneImmediate("Game")) {
                state.SkipWithError("Game scene did not load");
            } else {
                engine.RunFrames(40);
                for (auto _ : state) {
                    render.Render();
                    benchmark::DoNotOptimize(render.stats().drawItems);
                }
                const RenderStats& s = render.stats();
                state.counters["draws"] = s.drawItems;
                state.counters["shadow_draws"] = s.shadowCasters;
                state.counters["draws_total"] = s.drawItems + s.shadowCasters + 1;  // + the sky
                state.counters["triangles"] = s.triangles;
            }
        }
    }
    Application::CloseWindow();
    std::filesystem::remove_all(dataDir);
}
// 0 = Low (a phone), 2 = High.
BENCHMARK(BM_LevelOneChaseGl)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
