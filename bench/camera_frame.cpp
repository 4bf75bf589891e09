// The follow camera's frame work: target point, rig orientation from the wheels' ground, pivots,
// field of view, the obstacle ray through the 4-hit buffer and the shake, for one bound camera
// behind a car with a wall in the way (the ray hits every frame) and with open road behind it.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "src/player/CameraController.h"
#include "src/vehicles/CarController.h"

namespace {

using namespace curbside;

struct Setup {
    std::unique_ptr<engine::Engine> engine;
    CarController* car = nullptr;
    CameraController* cam = nullptr;

    explicit Setup(bool wall) {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine = std::make_unique<engine::Engine>(
            engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine::GameObject* go = engine::GameObject::Create("Car");
        go->SetActive(false);
        go->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 1.4f, 4.4f});
        go->AddComponent<engine::Rigidbody>()->SetMass(1200);
        engine::GameObject* body = engine::GameObject::Create("Body", go->transform());
        body->transform()->SetLocalPosition({0, 0.7f, 0});
        body->AddComponent<engine::MeshFilter>()->SetSharedMesh(
            engine::MeshGenerators::Box({1.8f, 1.4f, 4.4f}));
        body->AddComponent<engine::MeshRenderer>();
        car = go->AddComponent<CarController>();
        go->SetActive(true);
        car->SetEnabled(false);
        car->VehicleIsGrounded = true;
        car->CurrentSpeed = 30;
        car->RB->SetVelocity({0, 0, 30});
        if (wall) {
            engine::GameObject* w = engine::GameObject::Create("Wall");
            w->transform()->SetPosition({0, 2, -3.5f});
            w->AddComponent<engine::BoxCollider>()->SetSize({14, 5, 0.3f});
        }
        auto rig = engine::Assets::Load<engine::Template>("templates/CameraRig");
        cam = engine::Instantiate(engine::TemplateRef<CameraController>(rig));
        cam->Initialize(car);
        engine->RunFrames(2);  // markers gone, camera made
    }
};

void BM_CameraLateUpdate(benchmark::State& state) {
    Setup s(state.range(0) != 0);
    for (auto _ : state) {
        s.cam->LateUpdate();
        benchmark::DoNotOptimize(s.cam->CameraParentTransform->position());
    }
}
BENCHMARK(BM_CameraLateUpdate)->Arg(0)->Arg(1)->ArgNames({"wall"});

}  // namespace

BENCHMARK_MAIN();
