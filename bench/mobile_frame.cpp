// The on-screen controls' frame work with the shipped mobile player bound to a car: the wheel held
// and turning under one finger while another holds the throttle (SteerWheelUI, SteerWheelControls,
// MobileUI each frame); tilt steering with a tilted phone; and a whole headless frame of the player
// with both fingers down, which adds the event routing of the touches and the canvas layout.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InterfaceSetup.h"
#include "engine/ui/RectTransform.h"
#include "src/player/AccelerometerControls.h"
#include "src/player/MobileUI.h"
#include "src/player/PlayerController.h"
#include "src/player/SteerWheelControls.h"
#include "src/player/SteerWheelUI.h"
#include "src/vehicles/CarController.h"

namespace {

using namespace curbside;

// Shared fixture for the three benchmarks below: construction leaves a mobile player bound to a
// car with its fingers already down, so a loop only has to advance it. The raw pointers are
// borrowed, and the fixture deletes none of them.
struct Setup {
    std::unique_ptr<engine::Engine> engine;
    engine::InputSystem* input = nullptr;
    MobileUI* ui = nullptr;
    SteerWheelControls* wheelScheme = nullptr;
    AccelerometerControls* tilt = nullptr;
    // Set for scheme 1 only; with scheme 2 the radius stays 0 and finger 1 never goes down, so
    // MoveWheelFinger belongs to the wheel scheme.
    engine::Vector2 centre;
    float radius = 0.0f;

    // The scheme is also the index into AllControls: 1 is the wheel, 2 is tilt. It is stored in
    // the preferences before the player is created.
    explicit Setup(int scheme) {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::PlayerPrefs::SetDataDirectory("/tmp/curbside-bench-mobile");
        engine::PlayerPrefs::SetInt(MobileUI::kControlsIndexKey, scheme);
        engine::Platform::SetMobile(true);
        engine::Screen::SetSize(2400, 1080);
        engine = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        input = &engine::InstallInputAndInterface(*engine);
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        engine::GameObject* go = engine::GameObject::Create("Car");
        go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        auto* car = go->AddComponent<CarController>();
        car->SetEnabled(false);
        // This static pointer outlives a Setup, so it is cleared to keep a player from an earlier
        // benchmark from being taken for the current one.
        PlayerController::Instance = nullptr;
        PlayerController* player = PlayerController::GetOrCreatePlayerController();
        player->Initialize(car);
        engine->RunFrames(2);
        ui = player->GetComponentInChildren<MobileUI>();
        // The casts are unchecked and rely on the order of AllControls; reordering that list
        // without changing these indices would be undefined behaviour.
        wheelScheme = static_cast<SteerWheelControls*>(ui->AllControls[1].get());
        tilt = static_cast<AccelerometerControls*>(ui->AllControls[2].get());
        // A thumb on the throttle of the shown scheme.
        ButtonCustom* gas = scheme == 1 ? wheelScheme->AccelerationBtn.get() : tilt->AccelerationBtn.get();
        input->TouchDown(0, gas->GetComponent<engine::RectTransform>()->worldRect().center());
        if (scheme == 1) {
            SteerWheelUI* wheel = wheelScheme->SteerWheelUI;
            centre = wheel->GetComponent<engine::RectTransform>()->worldRect().center();
            // 0.4 of the width is 80% of the way from the centre to the edge, so the finger lands
            // inside the rect.
            radius = 0.4f * wheel->GetComponent<engine::RectTransform>()->worldRect().width;
            input->TouchDown(1, centre + engine::Vector2{0.0f, radius});
        }
        input->SetAccelerometerReading({0.3f, 0.0f, -0.95f});
        engine->RunFrames(2);
    }
    // The mobile flag is global state, so it is reset for whatever runs next in this process.
    ~Setup() { engine::Platform::SetMobile(false); }
    // The wheel finger swings back and forth along the rim.
    void MoveWheelFinger(int frame) {
        // The angle swings between 50 and 130 degrees, one cycle in about 63 frames. Frame 0 gives
        // 90 degrees, exactly where the constructor put the finger down, so the first move does
        // not jump.
        const float a = (90.0f + 40.0f * std::sin(0.1f * static_cast<float>(frame))) * 3.14159265f / 180.0f;
        input->TouchMove(1, centre + engine::Vector2{radius * std::cos(a), radius * std::sin(a)});
        // No engine frame runs in the loop that uses this, so the input frame is advanced by hand,
        // with the engine's forced 0.02 s step.
        input->BeginFrame(0.02f);
    }
};

void BM_SteerWheelHeld(benchmark::State& state) {
    Setup s(1);
    SteerWheelUI* wheel = s.wheelScheme->SteerWheelUI;
    int frame = 0;
    for (auto _ : state) {
        // Moving the finger stays outside the timing, leaving just the three updates and the axis
        // read to be measured.
        state.PauseTiming();
        s.MoveWheelFinger(frame++);
        state.ResumeTiming();
        wheel->Update();
        s.wheelScheme->Update();
        s.ui->Update();
        benchmark::DoNotOptimize(wheel->HorizontalControl());
    }
}
BENCHMARK(BM_SteerWheelHeld);

void BM_TiltSteering(benchmark::State& state) {
    Setup s(2);
    for (auto _ : state) {
        s.tilt->Update();
        s.ui->Update();
        benchmark::DoNotOptimize(s.tilt->HorizontalAxis());
    }
}
BENCHMARK(BM_TiltSteering);

void BM_MobilePlayerFrameTwoFingers(benchmark::State& state) {
    Setup s(1);
    int frame = 0;
    for (auto _ : state) {
        // Same path as MoveWheelFinger, but without its manual BeginFrame, since RunFrames drives
        // the frame here. The touch move is part of the measured time.
        const float a = (90.0f + 40.0f * std::sin(0.1f * static_cast<float>(frame++))) * 3.14159265f / 180.0f;
        s.input->TouchMove(1, s.centre + engine::Vector2{s.radius * std::cos(a), s.radius * std::sin(a)});
        s.engine->RunFrames(1);
    }
}
BENCHMARK(BM_MobilePlayerFrameTwoFingers);

}  // namespace

BENCHMARK_MAIN();
