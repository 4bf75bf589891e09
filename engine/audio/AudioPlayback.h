#pragma once
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/BlockPool.h"

namespace engine {

// One sound a source is playing: its main clip (Play) or a one-shot on top (PlayOneShot). It has a real
// voice while it is among the loudest sounds, and plays on silently ("virtually", time still moving)
// otherwise, so a loop that loses its voice comes back at the right place.
struct AudioPlayback {
    std::shared_ptr<AudioClip> clip;
    float volumeScale = 1.0f;
    bool oneShot = false;
    std::uint64_t serial = 0;  // start order; on equal loudness the older sound yields its voice
    float time = 0.0f;         // seconds within the clip
    int voice = -1;            // real voice, or -1 while virtual
    bool fresh = true;         // started this frame: its time starts moving next frame
    bool seek = false;         // time was set: a real voice must restart there
    bool finished = false;
    bool paused = false;  // by the source or by the listener pause, this frame
    VoiceParams params;   // as computed this frame

    // Sounds start and end all the time; their records come from the block pool.
    static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { BlockPool::Release(p, size); }

    // Moves a position on by `delta` seconds of clip time, wrapping inside the loop when looping.
    // Returns false when a non-looping clip ran past its end.
    static bool AdvanceTime(const AudioClip& c, float& t, float delta, bool loop) {
        t += delta;
        const float length = c.length();
        if (loop) {
            const float start = static_cast<float>(c.loopStart()) / static_cast<float>(c.frequency());
            const float end = static_cast<float>(c.loopEnd()) / static_cast<float>(c.frequency());
            if (end > start && t >= end)
                t = start + std::fmod(t - start, end - start);
            return true;
        }
        return t < length;
    }
};

}  // namespace engine
