// What a wheel on a terrain pays each physics step to learn the surface under it: the registry's
// cached entity lookup, then the terrain entity's dominant-layer read (two divisions and one byte of
// the precomputed grid). Also what building that grid costs once, when the terrain is created.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Terrain.h"
#include "src/foundation/GroundDetection.h"
#include "src/vehicles/TerrainGroundEntity.h"

namespace {

using curbside::GroundDetection;
using curbside::GroundType;
using curbside::TerrainGroundEntity;

struct Rig {
    engine::Engine engine{engine::EngineOptions{.headless = true}};
    engine::GameObject* terrain = nullptr;
    TerrainGroundEntity* entity = nullptr;

    Rig() {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::GameObject* registry = engine::GameObject::Create("GroundDetection");
        registry->SetActive(false);
        auto* gd = registry->AddComponent<GroundDetection>();
        for (int t = 0; t <= 6; ++t) {
            curbside::GroundConfig c;
            c.GroundType = static_cast<GroundType>(t);
            c.WheelStiffness = 1.0f - 0.05f * t;
            gd->Configs.push_back(c);
        }
        registry->SetActive(true);
        terrain = engine::GameObject::Create("Terrain");
        terrain->transform()->SetPosition({3200, 0, -110});
        terrain->SetActive(false);
        terrain->AddComponent<engine::Terrain>()->SetData(engine::Assets::Load<engine::TerrainData>("terrains/OffRoad"));
        entity = terrain->AddComponent<TerrainGroundEntity>();
        entity->GroundConfigs = {{"Grass", 0, GroundType::Ground}, {"Dirt", 1, GroundType::Dirt},
                                 {"Sand", 2, GroundType::Sand}, {"Rock", 3, GroundType::Gravel}};
        terrain->SetActive(true);
    }
};

// One query per wheel per step, at contact points spread over the terrain and a little beyond it.
void BM_TerrainWheelGroundQuery(benchmark::State& state) {
    Rig rig;
    std::vector<engine::Vector3> points;
    for (int i = 0; i < 4096; ++i)
        points.push_back({3200 + engine::Random::Range(-10.0f, 250.0f), 3.0f, -110 + engine::Random::Range(-10.0f, 250.0f)});
    std::size_t i = 0;
    for (auto _ : state) {
        curbside::GroundConfigPtr config = GroundDetection::GetDefaultGroundConfig();
        if (curbside::IGroundEntity* e = GroundDetection::GetGroundEntity(rig.terrain))
            config = e->GetGroundConfig(points[i++ & 4095]);
        benchmark::DoNotOptimize(config);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TerrainWheelGroundQuery);

// Twenty cars of four wheels for one physics step.
void BM_TerrainGroundTwentyCarsOneStep(benchmark::State& state) {
    Rig rig;
    std::vector<engine::Vector3> wheels;
    for (int i = 0; i < 80; ++i)
        wheels.push_back({3200 + engine::Random::Range(0.0f, 240.0f), 3.0f, -110 + engine::Random::Range(0.0f, 240.0f)});
    for (auto _ : state)
        for (const engine::Vector3& p : wheels) {
            curbside::IGroundEntity* e = GroundDetection::GetGroundEntity(rig.terrain);
            benchmark::DoNotOptimize(e->GetGroundConfig(p));
        }
}
BENCHMARK(BM_TerrainGroundTwentyCarsOneStep);

// The grid made once at creation from the 160 × 160 × 4 weight map.
void BM_TerrainCacheDominantTextures(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        rig.entity->DominateTextures.clear();
        rig.entity->CacheDominantTextures();
        benchmark::DoNotOptimize(rig.entity->DominateTextures.data());
    }
}
BENCHMARK(BM_TerrainCacheDominantTextures);

}  // namespace

BENCHMARK_MAIN();
