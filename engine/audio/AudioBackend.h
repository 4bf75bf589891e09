#pragma once
#include <string_view>

#include "engine/math/Vector3.h"

namespace engine {

class AudioClip;

// What a voice is told each frame. Distance roll-off, the 2D/3D blend and the Doppler shift are worked
// out by the audio system, the same for every backend, so the null backend reports exactly what a
// device would be asked to play.
struct VoiceParams {
    float gain = 1.0f;   // final linear gain, 0..1 (after roll-off, source volume and listener volume)
    float pitch = 1.0f;  // playback rate, 1 = the clip's own speed (after Doppler)
    // Where the sound comes from, in listener space with the game's axes (+x right, +y up, +z ahead),
    // at most unit length. Zero means no direction: the sound sits in the middle (2D).
    Vector3 direction;
    bool loop = false;
};

// A device: buffers made from clips, and a fixed pool of voices that play them. Voices are numbered
// 0..voiceCount()-1; the audio system decides which sound gets which voice.
class AudioBackend {
public:
    using BufferId = int;
    static constexpr BufferId kNoBuffer = -1;

    virtual ~AudioBackend() = default;
    virtual std::string_view name() const = 0;
    virtual int voiceCount() const = 0;

    // Uploads the clip's samples (and loop points). kNoBuffer on failure.
    virtual BufferId CreateBuffer(const AudioClip& clip) = 0;
    virtual void DestroyBuffer(BufferId buffer) = 0;

    // Starts the voice on a buffer at `offsetSeconds` into the clip. A voice already playing is
    // restarted.
    virtual void StartVoice(int voice, BufferId buffer, const VoiceParams& params, float offsetSeconds) = 0;
    virtual void UpdateVoice(int voice, const VoiceParams& params) = 0;
    virtual void StopVoice(int voice) = 0;
    // True once a started, non-looping voice has played to its end (and after StopVoice).
    virtual bool VoiceStopped(int voice) const = 0;
    // Playback position in seconds within the clip.
    virtual float VoiceTime(int voice) const = 0;

    // Real devices play on their own clock; the null backend moves its voices on by this much real time.
    virtual void Advance(float seconds) { (void)seconds; }
};

}  // namespace engine
