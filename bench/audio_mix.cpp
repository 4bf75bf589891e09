// The audio system's frame work with 32 looping sources spread over the four volume groups and half of
// them 3D around the listener (gain, group gains, roll-off, Doppler, voice choice), on the null
// backend; and the same with the player's volumes set below full, which some groups then drop out of.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace {

struct Mix {
    std::unique_ptr<engine::Engine> engine;
    engine::AudioSystem* audio = nullptr;

    Mix() {
        engine = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        audio = &engine->AddSubsystem<engine::AudioSystem>(std::make_unique<engine::NullAudioBackend>(32),
                                                           engine::AudioConfig{.maxVoices = 24});
        engine::GameObject::Create("Ears")->AddComponent<engine::AudioListener>();
        std::vector<float> samples(8000);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
        auto clip = engine::AudioClip::Create("hum", 1, 8000, std::move(samples));
        for (int i = 0; i < 32; ++i) {
            engine::GameObject* go = engine::GameObject::Create("Source");
            go->transform()->SetPosition({static_cast<float>(i % 8) * 3.0f, 0.0f, static_cast<float>(i / 8) * 5.0f});
            auto* s = go->AddComponent<engine::AudioSource>();
            s->SetClip(clip);
            s->SetLoop(true);
            s->SetSpatialBlend(i % 2 == 0 ? 1.0f : 0.0f);
            s->SetMixerGroup(static_cast<engine::AudioMixerGroup>(i % engine::kAudioMixerGroupCount));
            s->Play();
        }
        engine->RunFrames(2);
    }
};

void BM_AudioMixFrame(benchmark::State& state) {
    Mix m;
    if (state.range(0) != 0) {
        m.audio->SetGroupGain(engine::AudioMixerGroup::Master, 0.8f);
        m.audio->SetGroupGain(engine::AudioMixerGroup::Effects, 0.0f);
        m.audio->SetGroupGain(engine::AudioMixerGroup::UI, 0.5f);
    }
    for (auto _ : state) m.audio->OnEndFrame();
}
BENCHMARK(BM_AudioMixFrame)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
