/*
 * Keeps voices and buffers as plain records, with time moving only when Advance is called. A
 * buffer holds a clip's length, rate and loop points but no samples, and its id is its index in
 * the list. StartVoice ties a voice to such an id, Advance moves its time on, and VoiceStopped and
 * VoiceTime report the result to the audio system.
 */
#include "engine/audio/NullAudioBackend.h"

#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {

// At least one voice exists even for a zero or negative count, which keeps the upper bound of the
// clamp in AudioSystem::maxVoices from falling below 1.
NullAudioBackend::NullAudioBackend(int voices) : voices_(static_cast<std::size_t>(voices < 1 ? 1 : voices)) {}

AudioBackend::BufferId NullAudioBackend::CreateBuffer(const AudioClip& clip) {
    Buffer b{true, clip.name(), clip.frequency(), clip.samples(), clip.loopStart(), clip.loopEnd()};
    for (std::size_t i = 0; i < buffers_.size(); ++i)
        if (!buffers_[i].live) {
            buffers_[i] = std::move(b);
            return static_cast<BufferId>(i);
        }
    buffers_.push_back(std::move(b));
    return static_cast<BufferId>(buffers_.size() - 1);
}

// The entry stays in place and is only marked free for CreateBuffer to reuse; erasing it would
// shift the ids of later buffers.
void NullAudioBackend::DestroyBuffer(BufferId buffer) {
    if (buffer >= 0 && buffer < static_cast<BufferId>(buffers_.size()))
        buffers_[buffer].live = false;
}

void NullAudioBackend::StartVoice(int voice, BufferId buffer, const VoiceParams& params,
                                  float offsetSeconds) {
    Voice& v = voices_.at(static_cast<std::size_t>(voice));
    v.playing = true;
    v.buffer = buffer;
    v.params = params;
    v.time = offsetSeconds;
    ++v.starts;
}

void NullAudioBackend::UpdateVoice(int voice, const VoiceParams& params) {
    voices_.at(static_cast<std::size_t>(voice)).params = params;
}

void NullAudioBackend::StopVoice(int voice) {
    Voice& v = voices_.at(static_cast<std::size_t>(voice));
    v.playing = false;
}

bool NullAudioBackend::VoiceStopped(int voice) const {
    return !voices_.at(static_cast<std::size_t>(voice)).playing;
}

float NullAudioBackend::VoiceTime(int voice) const {
    return voices_.at(static_cast<std::size_t>(voice)).time;
}

void NullAudioBackend::Advance(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(seconds > 0.0f))
        return;
    for (Voice& v : voices_) {
        if (!v.playing || v.buffer < 0)
            continue;
        const Buffer& b = buffers_[static_cast<std::size_t>(v.buffer)];
        const float length = static_cast<float>(b.frames) / static_cast<float>(b.frequency);
        v.time += seconds * v.params.pitch;
        if (v.params.loop) {
            const float start = static_cast<float>(b.loopStart) / static_cast<float>(b.frequency);
            const float end = static_cast<float>(b.loopEnd) / static_cast<float>(b.frequency);
            // The part before the loop start plays once, then the overshoot wraps inside the loop.
            // With a loop from 1 s to 3 s, a time of 3.5 s becomes 1 + fmod(2.5, 2) = 1.5 s.
            if (end > start && v.time >= end)
                v.time = start + std::fmod(v.time - start, end - start);
        } else if (v.time >= length) {
            v.time = 0.0f;
            v.playing = false;
        }
    }
}

int NullAudioBackend::liveBufferCount() const {
    int n = 0;
    for (const Buffer& b : buffers_) n += b.live ? 1 : 0;
    return n;
}

int NullAudioBackend::audibleVoiceCount() const {
    int n = 0;
    for (const Voice& v : voices_) n += (v.playing) ? 1 : 0;
    return n;
}

const NullAudioBackend::Voice* NullAudioBackend::FindPlaying(const std::string& clipName) const {
    for (const Voice& v : voices_)
        if (v.playing && v.buffer >= 0 && buffers_[static_cast<std::size_t>(v.buffer)].clipName == clipName)
            return &v;
    return nullptr;
}

int NullAudioBackend::CountPlaying(const std::string& clipName) const {
    int n = 0;
    for (const Voice& v : voices_)
        if (v.playing && v.buffer >= 0 && buffers_[static_cast<std::size_t>(v.buffer)].clipName == clipName)
            ++n;
    return n;
}

}  // namespace engine
