// The dashboard's frame work for one bound car with the shipped layout: speed, gear, tachometer,
// colours, turbo, boost and warnings (CarStateUI::Update), with the revs swinging across the colour
// thresholds so the colour changes run; and one cockpit cluster turning its two needles. Then the
// canvas layout of the whole dashboard, which the interface pass does every drawn frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Template.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/ui/Canvas.h"
#include "src/hud/CarStateUI.h"
#include "src/hud/DashboardInsideCar.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/Wheel.h"

namespace {

using namespace curbside;

struct Setup {
    std::unique_ptr<engine::Engine> engine;
    CarController* car = nullptr;
    CarStateUI* ui = nullptr;
    DashboardInsideCar* cockpit = nullptr;

    Setup() {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine = std::make_unique<engine::Engine>(
            engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine::GameObject* go = engine::GameObject::Create("Car");
        go->SetActive(false);
        go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        car = go->AddComponent<CarController>();
        for (float z : {1.3f, -1.3f})
            for (float x : {-0.8f, 0.8f}) {
                engine::GameObject* w = engine::GameObject::Create("W", go->transform());
                w->transform()->SetLocalPosition({x, 0.3f, z});
                w->AddComponent<engine::WheelCollider>();
                car->Wheels.emplace_back(w->AddComponent<Wheel>());
            }
        car->Engine.EnableTurbo = true;
        car->Engine.EnableBoost = true;
        car->Steer.TCS = 0.5f;
        engine::GameObject* cluster = engine::GameObject::Create("Cockpit", go->transform());
        cockpit = cluster->AddComponent<DashboardInsideCar>();
        cockpit->SpeedArrow = engine::GameObject::Create("S", cluster->transform())->transform();
        cockpit->RPMArrow = engine::GameObject::Create("R", cluster->transform())->transform();
        go->SetActive(true);
        car->SetEnabled(false);
        auto t = engine::Assets::Load<engine::Template>("templates/hud/Dashboard");
        ui = engine::Instantiate(*t)->GetComponent<CarStateUI>();
        ui->Initialize(car);
        engine->RunFrames(2);
    }
};

void BM_CarStateUIUpdate(benchmark::State& state) {
    Setup s;
    int frame = 0;
    for (auto _ : state) {
        // Revs sweep 0…7000 over 100 frames: every state is crossed twice per sweep.
        s.car->EngineRPM = 70.0f * static_cast<float>(frame % 100);
        s.car->CurrentSpeed = 0.3f * static_cast<float>(frame % 100);
        s.car->ABSIsActive = (frame % 7) == 0;
        s.ui->Update();
        ++frame;
        benchmark::DoNotOptimize(s.ui->RpmPercent());
    }
}
BENCHMARK(BM_CarStateUIUpdate);

void BM_CockpitNeedles(benchmark::State& state) {
    Setup s;
    int frame = 0;
    for (auto _ : state) {
        s.car->EngineRPM = 70.0f * static_cast<float>(frame % 100);
        s.car->CurrentSpeed = 0.8f * static_cast<float>(frame % 100);
        s.cockpit->Update();
        ++frame;
        benchmark::DoNotOptimize(s.cockpit->SpeedArrow->localRotation());
    }
}
BENCHMARK(BM_CockpitNeedles);

void BM_DashboardLayout(benchmark::State& state) {
    Setup s;
    auto* canvas = s.ui->GetComponent<engine::Canvas>();
    for (auto _ : state) {
        canvas->UpdateLayout(1920, 1080);
        benchmark::DoNotOptimize(canvas->items().size());
    }
}
BENCHMARK(BM_DashboardLayout);

}  // namespace

BENCHMARK_MAIN();
