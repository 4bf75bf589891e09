// Levels from their files: reading and checking the longest level, building its objects, and the
// whole Game scene start (twelve levels read, the played one built, the player bound).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/InterfaceSetup.h"
#include "src/game/GameScenes.h"
#include "src/game/LevelBuilder.h"
#include "src/game/LevelFile.h"

namespace {

constexpr const char* kLongest = "levels/09_CoastSprint";

std::unique_ptr<engine::Engine> StartEngine() {
    engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
    engine::Assets::Clear();
    engine::PlayerPrefs::SetDataDirectory(std::filesystem::temp_directory_path() /
                                          ("curbside-bench-levels-" + std::to_string(::getpid())));
    auto e = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
    e->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
    engine::PhysicsWorld::Instance().ResetSettings();
    engine::InstallInputAndInterface(*e);
    engine::InstallPhysics(*e);
    engine::ApplyPhysicsLayers();
    engine::SceneManager::ClearBuild();
    curbside::GameScenes::Register();
    return e;
}

// Reading, checking and laying out the longest level (its templates already loaded).
void BM_ReadLongestLevel(benchmark::State& state) {
    auto e = StartEngine();
    engine::DataErrors warm;
    curbside::LevelFile::Load(kLongest, warm);
    for (auto _ : state) {
        engine::DataErrors errors;
        benchmark::DoNotOptimize(curbside::LevelFile::Load(kLongest, errors));
    }
}
BENCHMARK(BM_ReadLongestLevel)->Unit(benchmark::kMillisecond);

// Building its road, barriers, kerbs and props into a scene.
void BM_BuildLongestLevel(benchmark::State& state) {
    auto e = StartEngine();
    engine::DataErrors errors;
    auto level = curbside::LevelFile::Load(kLongest, errors);
    if (!level) {
        state.SkipWithError("the level did not load");
        return;
    }
    for (auto _ : state) {
        engine::GameObject* root = engine::GameObject::Create("Level");
        curbside::LevelBuilder::BuildContent(*level, root->transform());
        state.PauseTiming();
        engine::DestroyImmediate(root);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildLongestLevel)->Unit(benchmark::kMillisecond);

// The Game scene from a cold asset store, as at the first start of the game.
void BM_GameSceneStartCold(benchmark::State& state) {
    auto e = StartEngine();
    for (auto _ : state) {
        engine::Assets::Clear();
        engine::SceneManager::LoadSceneImmediate("Game");
        e->RunFrames(1);
    }
}
BENCHMARK(BM_GameSceneStartCold)->Unit(benchmark::kMillisecond)->Iterations(10);

// The Game scene again (next level, restart): level files and templates come from the store.
void BM_GameSceneStartWarm(benchmark::State& state) {
    auto e = StartEngine();
    engine::SceneManager::LoadSceneImmediate("Game");
    e->RunFrames(1);
    for (auto _ : state) {
        engine::SceneManager::LoadSceneImmediate("Game");
        e->RunFrames(1);
    }
}
BENCHMARK(BM_GameSceneStartWarm)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
