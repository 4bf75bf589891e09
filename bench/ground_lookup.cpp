// What each wheel pays per physics step to learn the surface under it: the cached entity lookup of
// the touched object, then the entity's config.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "src/foundation/GroundDetection.h"
#include "src/foundation/ObjectGroundEntity.h"

namespace {

using curbside::GroundConfig;
using curbside::GroundDetection;
using curbside::GroundType;

void BM_WheelGroundQuery(benchmark::State& state) {
    engine::Engine engine{engine::EngineOptions{.headless = true}};
    engine::GameObject* registry = engine::GameObject::Create("GroundDetection");
    registry->SetActive(false);
    auto* gd = registry->AddComponent<GroundDetection>();
    for (int t = 0; t <= 6; ++t) {
        GroundConfig c;
        c.GroundType = static_cast<GroundType>(t);
        c.WheelStiffness = 1.0f - 0.05f * t;
        gd->Configs.push_back(c);
    }
    registry->SetActive(true);

    // A level's worth of ground objects, half of them describing themselves.
    std::vector<engine::GameObject*> grounds;
    for (int i = 0; i < static_cast<int>(state.range(0)); ++i) {
        engine::GameObject* g = engine::GameObject::Create("Ground");
        if (i % 2 == 0)
            g->AddComponent<curbside::ObjectGroundEntity>()->GroundType = static_cast<GroundType>(i % 7);
        grounds.push_back(g);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        engine::GameObject* touched = grounds[i++ % grounds.size()];
        curbside::GroundConfigPtr config = GroundDetection::GetDefaultGroundConfig();
        if (curbside::IGroundEntity* entity = GroundDetection::GetGroundEntity(touched))
            config = entity->GetGroundConfig({0, 0, 0});
        benchmark::DoNotOptimize(config);
    }
}
BENCHMARK(BM_WheelGroundQuery)->Arg(16)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
