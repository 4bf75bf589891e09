#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace engine {

// Plays through OpenAL Soft. Every source is listener-relative with OpenAL's own distance model and
// Doppler switched off: the audio system hands over final gains, pitches and directions, so what the
// device plays matches what the null backend reports.
class OpenALBackend final : public AudioBackend {
public:
    // Receives the mix of a loopback device: interleaved stereo float frames.
    using Sink = std::function<void(std::span<const float> stereo)>;

    // Opens the default output device (or the named one). Null when there is no device.
    static std::unique_ptr<OpenALBackend> Open(int voices = 64, const char* deviceName = nullptr);
    // Opens OpenAL Soft's loopback device: nothing plays on a sound card; each Advance mixes exactly
    // that much time (in frames at `sampleRate`, the remainder carried over) and hands it to `sink`.
    // Works without any sound hardware, and a run at a fixed frame time mixes the same samples every
    // time. Null when the loopback extension or the format is not available.
    static std::unique_ptr<OpenALBackend> OpenLoopback(int voices, int sampleRate, Sink sink);
    ~OpenALBackend() override;

    std::string_view name() const override { return "openal"; }
    const std::string& deviceName() const { return deviceName_; }
    int voiceCount() const override { return static_cast<int>(sources_.size()); }
    BufferId CreateBuffer(const AudioClip& clip) override;
    void DestroyBuffer(BufferId buffer) override;
    void StartVoice(int voice, BufferId buffer, const VoiceParams& params, float offsetSeconds) override;
    void UpdateVoice(int voice, const VoiceParams& params) override;
    void StopVoice(int voice) override;
    bool VoiceStopped(int voice) const override;
    float VoiceTime(int voice) const override;
    void Advance(float seconds) override;

    bool loopback() const { return static_cast<bool>(sink_); }
    int sampleRate() const { return sampleRate_; }
    // Frames mixed so far on a loopback device.
    long long framesRendered() const { return framesRendered_; }

private:
    OpenALBackend() = default;
    static std::unique_ptr<OpenALBackend> Finish(ALCdevice_struct* device, ALCcontext_struct* context,
                                                 int voices);
    void Apply(unsigned source, const VoiceParams& params);
    void CheckError(const char* what);

    ALCdevice_struct* device_ = nullptr;
    ALCcontext_struct* context_ = nullptr;
    std::string deviceName_;
    bool floatFormat_ = false;
    bool loopPoints_ = false;
    bool reportedError_ = false;
    std::vector<unsigned> sources_;
    std::vector<unsigned> buffers_;  // 0 marks a free slot
    // Loopback only.
    Sink sink_;
    int sampleRate_ = 0;
    double elapsed_ = 0.0;  // s of mix asked for so far
    long long framesRendered_ = 0;
    void (*render_)(ALCdevice_struct*, void*, int) = nullptr;
    std::vector<float> mix_;  // reused between Advance calls
};

}  // namespace engine
