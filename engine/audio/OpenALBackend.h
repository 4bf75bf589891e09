#pragma once
#include <memory>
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
    // Opens the default output device (or the named one). Null when there is no device.
    static std::unique_ptr<OpenALBackend> Open(int voices = 64, const char* deviceName = nullptr);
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

private:
    OpenALBackend() = default;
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
};

}  // namespace engine
