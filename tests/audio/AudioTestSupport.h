/*
 * Gives the audio tests a generated clip and a fixture that runs the audio system on a null
 * backend, so no sound device is needed. A test makes sources and listeners, calls Play, steps the
 * engine with Frames and then reads what the backend's voices were told. Time moves by a fixed
 * step per frame, so expected play times can be worked out exactly.
 */
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine::test {

// A mono sine clip.
inline std::shared_ptr<AudioClip> Tone(const std::string& name, float seconds, float hz = 440.0f,
                                       int rate = 8000, int loopStart = 0, int loopEnd = 0) {
    // The length is in samples: 0.1 s at 8000 Hz gives 800. Loop points are sample positions too,
    // and leaving both at 0 makes the whole clip loop.
    std::vector<float> s(static_cast<std::size_t>(seconds * static_cast<float>(rate)));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) /
                               static_cast<float>(rate));
    return AudioClip::Create(name, 1, rate, std::move(s), loopStart, loopEnd);
}

// An engine with 20 ms frames and an audio system on the null backend.
class NullAudioTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;

    explicit NullAudioTest(int voices = 8) {
        auto b = std::make_unique<NullAudioBackend>(voices);
        // The raw pointer is taken before the backend is moved into the audio system, which owns
        // it from then on.
        null_ = b.get();
        audio_ = &engine_.AddSubsystem<AudioSystem>(std::move(b), AudioConfig{.maxVoices = voices});
    }

    AudioSource* MakeSource(const std::string& name, std::shared_ptr<AudioClip> clip, Vector3 position = {},
                            bool loop = false) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        auto* s = go->AddComponent<AudioSource>();
        // Sources start only when a test calls Play, unless it turns this on again.
        s->SetPlayOnAwake(false);
        s->SetClip(std::move(clip));
        s->SetLoop(loop);
        return s;
    }
    AudioListener* MakeListener(const std::string& name, Vector3 position = {}) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        return go->AddComponent<AudioListener>();
    }
    void Frames(int n) { engine_.RunFrames(n); }
    // The null voice playing the source's main clip, or null.
    const NullAudioBackend::Voice* VoiceOf(const AudioSource& s) const {
        // Null means either no main playback or one that goes on without a voice, such as a muted
        // source. One-shots are not covered. Fetch the voice again after running frames, since it
        // may have changed.
        const AudioPlayback* p = s.mainPlayback();
        if (!p || p->voice < 0)
            return nullptr;
        return &null_->voices()[static_cast<std::size_t>(p->voice)];
    }

    Engine engine_{EngineOptions{.headless = true, .forcedFrameTime = kDt}};
    NullAudioBackend* null_ = nullptr;
    AudioSystem* audio_ = nullptr;
};

}  // namespace engine::test
