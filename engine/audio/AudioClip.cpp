/*
 * Turns sound files or raw samples into checked clips held in memory, and finds those files by
 * asset name. Create builds every clip: LoadFile decodes a file through libsndfile and ends there,
 * while the asset loader goes from a name to FindSoundFile and on to LoadFile. That loader
 * registers itself during static initialization. Destroyed clips are tallied in a process-wide
 * counter.
 */
#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// The last owner of a clip may let go on any thread, hence the atomic. Relaxed order is enough
// because the count guards no other data.
std::atomic<std::uint64_t> gReleased{0};
}  // namespace

AudioClip::~AudioClip() {
    // The last shared owner is already gone here, so weak pointers to this clip have expired by
    // the time the count changes.
    gReleased.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t AudioClip::releaseCount() {
    return gReleased.load(std::memory_order_relaxed);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             std::vector<float> data, int loopStart, int loopEnd) {
    // Testing channels < 1 first keeps the modulo from dividing by zero. Only whole frames pass: 7
    // samples in 2 channels are refused. Empty data is accepted and makes a clip of zero frames.
    if (channels < 1 || channels > 8 || frequency < 1000 || frequency > 384000 ||
        data.size() % static_cast<std::size_t>(channels) != 0 ||
        static_cast<long long>(data.size()) > kMaxSamples) {
        Log::Error("AudioClip \"{}\": {} samples in {} channels at {} Hz is not a valid clip", name,
                   data.size(), channels, frequency);
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not reach it.
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    // Count the frames before data is moved away: 88200 samples in 2 channels give 44100 frames.
    clip->frames_ = static_cast<int>(data.size() / static_cast<std::size_t>(channels));
    clip->data_ = std::move(data);
    // Loop points outside the clip (or an empty loop) fall back to looping the whole clip.
    if (loopEnd <= 0 || loopEnd > clip->frames_)
        loopEnd = clip->frames_;
    // The end is settled first because the start is checked against it. In a 1000-frame clip, a
    // loop of 1200 to 1500 gets the end 1000 and then the start 0.
    if (loopStart < 0 || loopStart >= loopEnd)
        loopStart = 0;
    clip->loopStart_ = loopStart;
    clip->loopEnd_ = loopEnd;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<AudioClip> {
        if (error)
            *error = std::move(why);
        return nullptr;
    };
    // libsndfile expects the format field to be zero when a file is opened for reading.
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    if (!sf)
        return fail(sf_strerror(nullptr));
    // Closes the file on every return below. The text from sf_strerror(sf) is copied into a string
    // before that happens.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{sf};

    if (info.channels < 1 || info.channels > 8)
        return fail(fmt::format("{} channels is not supported", info.channels));
    if (info.frames < 0 || info.frames * info.channels > kMaxSamples)
        return fail(fmt::format("{} frames is too long for a clip", static_cast<long long>(info.frames)));

    std::vector<float> data(static_cast<std::size_t>(info.frames * info.channels));
    sf_count_t got = sf_readf_float(sf, data.data(), info.frames);
    if (got < 0)
        return fail(sf_strerror(sf));
    // A header can promise more frames than can be decoded, so keep what was read: 600 stereo
    // frames out of a promised 1000 leave 1200 floats.
    data.resize(static_cast<std::size_t>(got * info.channels));

    // Loop points come from the file's instrument chunk (the synthesizer writes one for loops).
    int loopStart = 0, loopEnd = 0;
    SF_INSTRUMENT inst{};
    // Only the first loop is used. Without one, both points stay 0 and Create loops the whole
    // clip.
    if (sf_command(sf, SFC_GET_INSTRUMENT, &inst, sizeof inst) == SF_TRUE && inst.loop_count > 0) {
        loopStart = static_cast<int>(inst.loops[0].start);
        loopEnd = static_cast<int>(inst.loops[0].end);
    }
    auto clip =
        Create(file.stem().string(), info.channels, info.samplerate, std::move(data), loopStart, loopEnd);
    if (!clip)
        return fail("not a valid clip");
    return clip;
}

std::filesystem::path AudioClip::GeneratedContentRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("CURBSIDE_GENERATED_CONTENT"); env && *env)
        return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // A "content" folder beside the program counts only if it has a "sounds" folder inside;
        // otherwise the build's folder is used.
        auto besideProgram = exe.parent_path() / "content";
        if (std::filesystem::is_directory(besideProgram / "sounds", ec))
            return besideProgram;
    }
#ifdef CURBSIDE_BUILD_CONTENT_DIR
    return CURBSIDE_BUILD_CONTENT_DIR;
#else
    return {};
#endif
}

std::vector<std::filesystem::path> AudioClip::SoundSearchRoots() {
    std::vector<std::filesystem::path> roots{Assets::ContentRoot()};
    // Without a generated folder, or when it is the content folder itself, there is just one root
    // to search.
    if (auto generated = GeneratedContentRoot(); !generated.empty() && generated != roots.front())
        roots.push_back(std::move(generated));
    return roots;
}

std::filesystem::path AudioClip::FindSoundFile(const std::string& name) {
    if (!Assets::IsValidName(name))
        return {};
    std::error_code ec;
    static const char* const kExtensions[] = {".wav", ".ogg", ".flac"};
    // A name with an extension is tried exactly as written, so "sounds/horn.ogg" never falls back
    // to horn.wav.
    bool hasExtension = std::filesystem::path(name).has_extension();
    // The root outranks the extension: a .flac in the content folder wins over a .wav of the same
    // name in the generated one.
    for (const auto& root : SoundSearchRoots()) {
        if (hasExtension) {
            if (std::filesystem::is_regular_file(root / name, ec))
                return root / name;
            continue;
        }
        for (const char* ext : kExtensions) {
            auto candidate = root / (name + ext);
            if (std::filesystem::is_regular_file(candidate, ec))
                return candidate;
        }
    }
    return {};
}

void AudioClip::RegisterAssetLoader() {
    static std::once_flag once;
    std::call_once(once, [] {
        Assets::RegisterLoader<AudioClip>(
            [](const std::string& name, DataErrors& errors) -> std::shared_ptr<AudioClip> {
                auto file = FindSoundFile(name);
                if (file.empty()) {
                    std::string where;
                    for (const auto& root : SoundSearchRoots())
                        where += (where.empty() ? "" : ", ") + root.string();
                    errors.Add(DataError{
                        name, "", fmt::format("no .wav, .ogg or .flac file of that name under {}", where)});
                    return nullptr;
                }
                std::string why;
                auto clip = LoadFile(file, &why);
                if (!clip) {
                    errors.Add(DataError{file.string(), "", why});
                    return nullptr;
                }
                // LoadFile named the clip after the file's stem, "engine_low"; put the full asset
                // name, "sounds/engine_low", in its place.
                clip->name_ = name;
                return clip;
            });
    });
}

// Clips named in scene and template files need the loader before any file is read.
[[maybe_unused]] static const bool kLoaderRegistered = (AudioClip::RegisterAssetLoader(), true);

}  // namespace engine
