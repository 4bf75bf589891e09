// The sound of 20 sports coupes on the proving ground, engines on and rpm moving, tyres rolling.
//   CarSoundUpdate: one frame of every car's sound work (CarSFX: tyres per ground, scrapes, turbo,
//     boost, engine layers, wind), the game side only.
//   AudioMixUpdate: the audio system's end-of-frame pass over those cars' sources (play time, roll-off,
//     Doppler, the loudest sounds to the voices) on the null backend.
//   bench_sound_update --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/InterfaceSetup.h"
#include "src/effects/CarSFX.h"
#include "src/game/GameScenes.h"
#include "src/vehicles/CarController.h"

namespace {

constexpr int kCars = 20;

// Owns the engine; the cars, sounds and audio pointers are borrowed from it and must not be used
// after it is gone. If the constructor returns early, sounds stays empty, which is how the
// benchmarks notice a failed load.
struct Scene {
    std::unique_ptr<engine::Engine> engine;
    std::vector<curbside::CarController*> cars;
    std::vector<curbside::CarSFX*> sounds;
    engine::AudioSystem* audio = nullptr;

    Scene() {
        engine::Log::SetStderrEnabled(false);
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        engine = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        audio = &engine->AddSubsystem<engine::AudioSystem>(std::make_unique<engine::NullAudioBackend>(64));
        engine::InstallInputAndInterface(*engine);
        engine::InstallPhysics(*engine);
        engine::ApplyPhysicsLayers();
        curbside::GameScenes::Register();
        if (!engine::SceneManager::LoadSceneImmediate("ProvingGround"))
            return;
        engine::DataErrors errors;
        auto t = engine::Template::Load("templates/cars/SportsCoupe", errors);
        if (!t)
            return;
        for (int i = 0; i < kCars; ++i) {
            // A grid of five columns 6 apart and four rows 8 apart. The row relies on integer
            // division: car 7 has 7 % 5 = 2 and 7 / 5 = 1, so it stands at x 12, z 8.
            auto* go = engine::Instantiate(*t, engine::Vector3{(i % 5) * 6.0f, 0.05f, (i / 5) * 8.0f},
                                           engine::Quaternion::identity());
            cars.push_back(go->GetComponent<curbside::CarController>());
        }
        // 30 frames at the forced 0.02 s give the cars 0.6 s of simulated time before their state
        // is pinned below.
        engine->RunFrames(30);
        for (auto* car : cars) {
            sounds.push_back(car->VehicleSFX<curbside::CarSFX>());
            car->SetEnabled(false);  // the sound reads what we write
            car->EngineIsOn = true;
            // The benchmarks write only the rpm after this, so speed and turbo are set once here.
            car->CurrentSpeed = 12.0f;
            car->CurrentTurbo = 0.5f;
        }
        sounds.front()->AddStudioListiner();
        cars.front()->IsPlayerVehicle = true;
    }
    // Gives each car a sawtooth from 1000 up to 6999 rpm, climbing 37 a frame, with neighbouring
    // cars 500 apart. On frame 1 car 0 gets 1037 and car 1 gets 1537; car 12 is a full 6000 ahead
    // and wraps to 1037 as well.
    void MoveRpm(int frame) {
        for (std::size_t i = 0; i < cars.size(); ++i)
            cars[i]->EngineRPM = 1000.0f + static_cast<float>((frame * 37 + static_cast<int>(i) * 500) % 6000);
    }
};

void CarSoundUpdate(benchmark::State& state) {
    Scene s;
    // The size is tested first because front() on an empty vector is undefined.
    if (s.sounds.size() != kCars || !s.sounds.front()) {
        state.SkipWithError("scene did not load");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        s.MoveRpm(++frame);
        // Called directly rather than through the engine's frame loop, so physics and rendering
        // stay out of the figure.
        for (curbside::CarSFX* sfx : s.sounds) sfx->Update();
    }
    state.counters["cars"] = kCars;
    // The rate counts 20 cars per iteration and is then inverted into time per car: a 100 µs frame
    // gives 5 µs.
    state.counters["us_per_car"] =
        benchmark::Counter(static_cast<double>(kCars), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(CarSoundUpdate)->Unit(benchmark::kMicrosecond);

// The timed loop repeats the work of CarSoundUpdate and adds the audio pass, so the cost of the
// pass alone is the difference between the two results.
void AudioMixUpdate(benchmark::State& state) {
    Scene s;
    if (s.sounds.size() != kCars) {
        state.SkipWithError("scene did not load");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        s.MoveRpm(++frame);
        for (curbside::CarSFX* sfx : s.sounds) sfx->Update();
        // Runs after the cars' updates so that it works on this frame's sound state.
        s.audio->OnEndFrame();
    }
    // Both counters are read once after the loop, so they show the state at the last frame and not
    // an average.
    state.counters["playbacks"] = s.audio->playbackCount();
    state.counters["voices"] = s.audio->realVoiceCount();
}
BENCHMARK(AudioMixUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
