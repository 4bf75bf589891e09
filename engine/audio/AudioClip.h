#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Sound data held in memory as interleaved 32-bit float samples in [-1, 1]. Clips are immutable once
// made, so a backend can upload them once and share the buffer between every source that plays them.
//
// Clips come from files (wav, ogg, flac through libsndfile) or from samples made in code. In designer
// fields a clip is an asset name such as "sounds/engine_low": the file sounds/engine_low.wav (or .ogg,
// .flac) is looked up first under the content folder, then under the generated content folder where
// the build writes the synthesized sounds (see SoundSearchRoots).
class AudioClip {
public:
    // `data` holds frames × channels interleaved samples. Returns null (and logs) on a malformed size.
    // A loop [loopStart, loopEnd) in frames is used by looping sources; loopEnd 0 means the whole clip.
    static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                             std::vector<float> data, int loopStart = 0, int loopEnd = 0);
    // Reads a sound file. On failure returns null and, when `error` is given, says why there.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file,
                                               std::string* error = nullptr);

    // Where asset names are looked up, in order: the content folder (Assets::ContentRoot()), then the
    // generated content folder: $CURBSIDE_GENERATED_CONTENT if set, else the "content" folder next to
    // the running program (the build directory for the game), else the build's content folder.
    static std::vector<std::filesystem::path> SoundSearchRoots();
    static std::filesystem::path GeneratedContentRoot();
    // The first existing file for an asset name ("sounds/x" → sounds/x.wav|.ogg|.flac), or empty.
    static std::filesystem::path FindSoundFile(const std::string& name);
    // Makes clips loadable by name through Assets::Load<AudioClip>. Safe to call more than once.
    static void RegisterAssetLoader();

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Length in sample frames.
    int samples() const { return frames_; }
    // Length in seconds.
    float length() const { return frequency_ > 0 ? static_cast<float>(frames_) / frequency_ : 0.0f; }
    std::span<const float> data() const { return data_; }
    int loopStart() const { return loopStart_; }
    // Exclusive end of the loop in frames (the clip's length when no loop points were given).
    int loopEnd() const { return loopEnd_; }
    bool hasLoopPoints() const { return loopStart_ != 0 || loopEnd_ != frames_; }

    // Largest sample count a clip may hold (about 25 minutes of stereo at 44.1 kHz), so a damaged or
    // hostile file header cannot make us allocate gigabytes.
    static constexpr long long kMaxSamples = 1LL << 27;

    ~AudioClip();
    // A number that changes whenever a clip is freed, so holders of weak references to clips (the
    // device buffers made from them) look for dead ones only when there can be some.
    static std::uint64_t releaseCount();

private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 1;
    int frequency_ = 44100;
    int frames_ = 0;
    int loopStart_ = 0;
    int loopEnd_ = 0;
    std::vector<float> data_;
};

}  // namespace engine
