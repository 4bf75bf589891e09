#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Subsystem.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class AudioClip;
class AudioListener;
class Engine;
class AudioSource;
struct AudioPlayback;

struct AudioConfig {
    int maxVoices = 32;           ///< Sounds heard at once; the quietest (then the oldest) wait or drop out.
    float speedOfSound = 343.3f;  ///< m/s, for Doppler
};

// Runs the sources and the listener once per frame, after rendering: moves play time on, works out each
// sound's gain, pitch and direction, and hands the loudest ones to the backend's voices. Asking for more
// sounds than there are voices never fails: a one-shot that does not get a voice is dropped, a clip
// playing on a source carries on silently and comes back when a voice is free. Paused, muted and
// pitch-0 sounds hold no voice at all; they keep their place and get one back when they sound again.
class AudioSystem final : public Subsystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend, AudioConfig config = {});
    ~AudioSystem() override;

    // OpenAL on the default (or the named) device; the null backend when `headless` or when no device
    // opens (then with one information line in the log).
    static std::unique_ptr<AudioBackend> CreateBackend(bool headless, int voices = 64,
                                                       const char* deviceName = nullptr);
    // Adds the program's audio system to the engine: OpenAL, or the null backend when headless or
    // without a device. Call before the first scene loads, so its sources find this one.
    static AudioSystem& Install(Engine& engine, AudioConfig config = {});
    // The current engine's audio system; one on the null backend is added on first use when the
    // program did not register one (simple tests, tools).
    static AudioSystem& Get();
    // The current engine's audio system, or null.
    static AudioSystem* Find();

    AudioBackend& backend() { return *backend_; }
    const AudioConfig& config() const { return config_; }
    int maxVoices() const;

    void OnEndFrame() override;
    int Order() const override { return 100; }

    // The listener being heard, or null.
    AudioListener* activeListener() const { return listeners_.empty() ? nullptr : listeners_.back(); }
    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float v);
    bool listenerPause() const { return listenerPause_; }
    void SetListenerPause(bool pause) { listenerPause_ = pause; }
    // The player's volume per group, 0..1 (1 by default). A source sounds at master × its group's gain.
    float groupGain(AudioMixerGroup group) const;
    void SetGroupGain(AudioMixerGroup group, float gain);
    // What a source of that group is scaled by: master × group (master alone for Master).
    float MixerGain(AudioMixerGroup group) const;

    // Counts over every enabled source.
    int playbackCount() const;
    int realVoiceCount() const;

    // Used by AudioSource and AudioListener.
    void AddSource(AudioSource& s);
    void RemoveSource(AudioSource& s);
    void AddListener(AudioListener& l);
    void RemoveListener(AudioListener& l);
    void ReleaseVoice(AudioPlayback& p);
    // Gives the voice up but keeps the place it had reached (pause).
    void HoldVoice(AudioPlayback& p);
    std::uint64_t NextSerial() { return ++serial_; }

private:
    struct BufferEntry {
        std::weak_ptr<AudioClip> clip;
        AudioBackend::BufferId id = AudioBackend::kNoBuffer;
    };
    struct Candidate {
        AudioSource* source;
        AudioPlayback* playback;
        float loudness;
    };

    void UpdateListener(float gameDt);
    void Progress(AudioSource& s, AudioPlayback& p, bool paused, float dt);
    void Spatialize(const AudioSource& s, AudioPlayback& p) const;
    void AssignVoices();
    AudioBackend::BufferId BufferFor(const std::shared_ptr<AudioClip>& clip);
    void SweepBuffers();

    std::unique_ptr<AudioBackend> backend_;
    AudioConfig config_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    std::vector<AudioPlayback*> voiceOwners_;  // per backend voice, null when free
    std::vector<Candidate> candidates_;        // reused each frame
    std::unordered_map<const AudioClip*, BufferEntry> buffers_;
    std::uint64_t serial_ = 0;
    std::uint64_t sweptReleases_ = 0;  // AudioClip::releaseCount() at the last sweep
    float listenerVolume_ = 1.0f;
    std::array<float, kAudioMixerGroupCount> groupGains_{1.0f, 1.0f, 1.0f, 1.0f};
    bool listenerPause_ = false;
    bool reportedBufferFailure_ = false;

    // Listener pose for this frame.
    const AudioListener* lastListener_ = nullptr;
    Vector3 listenerPosition_;
    Quaternion listenerRotation_ = Quaternion::identity();
    Vector3 listenerVelocity_;
};

}  // namespace engine
