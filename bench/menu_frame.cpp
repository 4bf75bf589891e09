// The menu: building the menu scene (three car templates built and stripped to still previews) and
// one warm menu frame headless (the shown car turning, the interface laid out and hit-tested).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/InterfaceSetup.h"
#include "src/game/GameScenes.h"

namespace {

std::unique_ptr<engine::Engine> MenuEngine() {
    engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
    auto e = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
    e->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
    engine::Screen::SetSize(1280, 720);
    engine::PhysicsWorld::Instance().ResetSettings();
    engine::InstallInputAndInterface(*e);
    engine::InstallPhysics(*e);
    curbside::GameScenes::Register();
    return e;
}

void BM_MenuSceneBuild(benchmark::State& state) {
    auto e = MenuEngine();
    engine::SceneManager::LoadSceneImmediate("Menu");  // assets cached, as on a return to the menu
    for (auto _ : state) {
        if (!engine::SceneManager::LoadSceneImmediate("Menu"))
            state.SkipWithError("the menu did not load");
    }
}
BENCHMARK(BM_MenuSceneBuild)->Unit(benchmark::kMillisecond);

void BM_MenuFrame(benchmark::State& state) {
    auto e = MenuEngine();
    if (!engine::SceneManager::LoadSceneImmediate("Menu")) {
        state.SkipWithError("the menu did not load");
        return;
    }
    e->RunFrames(10);
    for (auto _ : state) e->RunFrames(1);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
