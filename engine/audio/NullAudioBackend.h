#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

// A backend without a device, used headless, in tests and when no output device can be opened. It
// keeps every voice's state and moves playback time on with Advance, so tests can ask what plays, how
// loud, how far in and from which side.
class NullAudioBackend final : public AudioBackend {
public:
    struct Buffer {
        bool live = false;
        std::string clipName;
        int frequency = 44100;
        int frames = 0;
        int loopStart = 0;
        int loopEnd = 0;
    };
    struct Voice {
        bool playing = false;  // started and not stopped or finished
        BufferId buffer = kNoBuffer;
        VoiceParams params;
        float time = 0.0f;  // seconds within the clip
        int starts = 0;     // how often this voice was (re)started
    };

    explicit NullAudioBackend(int voices = 64);

    std::string_view name() const override { return "null"; }
    int voiceCount() const override { return static_cast<int>(voices_.size()); }
    BufferId CreateBuffer(const AudioClip& clip) override;
    void DestroyBuffer(BufferId buffer) override;
    void StartVoice(int voice, BufferId buffer, const VoiceParams& params, float offsetSeconds) override;
    void UpdateVoice(int voice, const VoiceParams& params) override;
    void StopVoice(int voice) override;
    bool VoiceStopped(int voice) const override;
    float VoiceTime(int voice) const override;
    void Advance(float seconds) override;

    // Inspection.
    const std::vector<Voice>& voices() const { return voices_; }
    const Buffer& buffer(BufferId id) const { return buffers_.at(static_cast<std::size_t>(id)); }
    int liveBufferCount() const;
    // Voices playing.
    int audibleVoiceCount() const;
    // The voice playing the named clip, or null. The first one when several do.
    const Voice* FindPlaying(const std::string& clipName) const;
    int CountPlaying(const std::string& clipName) const;

private:
    std::vector<Buffer> buffers_;
    std::vector<Voice> voices_;
};

}  // namespace engine
