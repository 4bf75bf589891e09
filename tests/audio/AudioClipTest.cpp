/*
 * Writes small sound files through libsndfile into a temporary directory, loads them back by path
 * or by asset name, and checks the frames, rate, loop points and refusals that come out. The file
 * tests share a fixture that points the content root and an environment variable at that
 * directory, so each one sees just the files it wrote itself. The remaining tests need no files:
 * they build clips from samples in memory, ask for an audio backend, and count the buffers the
 * null backend keeps alive.
 */
#include <sndfile.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/LogCapture.h"
#include "tests/audio/AudioTestSupport.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// Writes a mono ramp; `loop` adds an instrument chunk with one forward loop.
bool WriteSound(const fs::path& file, int format, int frames, int rate, std::pair<int, int> loop = {0, 0}) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    // The loop end doubles as the switch: the default pair {0, 0} writes no instrument chunk,
    // which gives the tests a file without loop points.
    if (loop.second > 0) {
        SF_INSTRUMENT inst{};
        inst.gain = 1;
        inst.basenote = 60;
        inst.velocity_hi = 127;
        inst.key_hi = 127;
        inst.loop_count = 1;
        inst.loops[0].mode = SF_LOOP_FORWARD;
        inst.loops[0].start = static_cast<unsigned>(loop.first);
        inst.loops[0].end = static_cast<unsigned>(loop.second);
        inst.loops[0].count = 0;
        // Set before any samples are written, so the chunk can go into the header ahead of the
        // audio data.
        sf_command(f, SFC_SET_INSTRUMENT, &inst, sizeof inst);
    }
    std::vector<float> s(static_cast<std::size_t>(frames));
    // The signal is a sine of amplitude 0.5 that advances 0.05 rad per frame, so a test can work
    // out any sample: frame 100 is 0.5 * sin(5), about -0.479.
    for (int i = 0; i < frames; ++i)
        s[static_cast<std::size_t>(i)] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    sf_writef_float(f, s.data(), frames);
    // Closing completes the header and flushes the data; the tests load the file right after this
    // returns.
    sf_close(f);
    return true;
}

class AudioClipFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char tmpl[] = "/tmp/curbside-clips-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ / "content" / "sounds");
        fs::create_directories(dir_ / "generated" / "sounds");
        Assets::SetContentRoot(dir_ / "content");
        setenv("CURBSIDE_GENERATED_CONTENT", (dir_ / "generated").c_str(), 1);
        // Loaded assets are shared by name, so the cache is emptied once both roots are set;
        // otherwise a clip loaded earlier under the same name could be returned.
        Assets::Clear();
    }
    void TearDown() override {
        unsetenv("CURBSIDE_GENERATED_CONTENT");
        Assets::Clear();
        // Later tests in the same process get the source tree's content back before the directory
        // is deleted.
        Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(AudioClipFiles, ReadsWavOggAndFlac) {
    struct Case {
        const char* file;
        int format;
    };
    const Case cases[] = {{"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                          {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                          {"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}};
    for (const Case& c : cases) {
        const fs::path file = dir_ / c.file;
        ASSERT_TRUE(WriteSound(file, c.format, 22050, 22050)) << c.file;
        std::string why;
        auto clip = AudioClip::LoadFile(file, &why);
        ASSERT_NE(clip, nullptr) << c.file << ": " << why;
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), 22050);
        EXPECT_EQ(clip->samples(), 22050) << c.file;
        EXPECT_NEAR(clip->length(), 1.0f, 1e-4f);
        // The tolerance leaves room for Vorbis, which is lossy, while the frame count must be
        // exact for all three formats.
        EXPECT_NEAR(clip->data()[100], 0.5f * std::sin(5.0f), 0.02f) << c.file;
        EXPECT_FALSE(clip->hasLoopPoints());
    }
}

TEST_F(AudioClipFiles, LoopPointsComeFromTheInstrumentChunk) {
    const fs::path file = dir_ / "loop.wav";
    ASSERT_TRUE(WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 8000, {2000, 6000}));
    auto clip = AudioClip::LoadFile(file);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->hasLoopPoints());
    EXPECT_EQ(clip->loopStart(), 2000);
    EXPECT_EQ(clip->loopEnd(), 6000);
}

TEST_F(AudioClipFiles, ABrokenOrMissingFileIsRefusedWithAReason) {
    // The RIFF and WAVE tags are in place but no valid chunk follows. The temporary stream closes
    // at the end of the statement, so the bytes are on disk before the load.
    std::ofstream(dir_ / "broken.wav") << "RIFF....WAVEnot really";
    std::string why;
    EXPECT_EQ(AudioClip::LoadFile(dir_ / "broken.wav", &why), nullptr);
    EXPECT_FALSE(why.empty());
    // Cleared so that the second check cannot pass on the first file's message.
    why.clear();
    EXPECT_EQ(AudioClip::LoadFile(dir_ / "absent.wav", &why), nullptr);
    EXPECT_FALSE(why.empty());
}

TEST_F(AudioClipFiles, NamesAreLookedUpInContentThenInGeneratedContent) {
    // The lengths differ (800, 1600 and 400 frames), so the sample count tells which file was
    // loaded.
    ASSERT_TRUE(WriteSound(dir_ / "content/sounds/horn.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 800, 8000));
    ASSERT_TRUE(WriteSound(dir_ / "generated/sounds/horn.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1600, 8000));
    ASSERT_TRUE(
        WriteSound(dir_ / "generated/sounds/wind.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 400, 8000));

    auto horn = Assets::Load<AudioClip>("sounds/horn");
    ASSERT_NE(horn, nullptr);
    EXPECT_EQ(horn->samples(), 800);  // a designer's file beats a generated one
    EXPECT_EQ(horn->name(), "sounds/horn");
    EXPECT_EQ(Assets::Load<AudioClip>("sounds/horn"), horn);  // loaded once, shared
    auto wind = Assets::Load<AudioClip>("sounds/wind");
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(wind->samples(), 400);

    // Capturing starts after the successful loads, so the two errors counted below belong to the
    // two failed names.
    LogCapture log;
    EXPECT_EQ(Assets::Load<AudioClip>("sounds/absent"), nullptr);
    EXPECT_EQ(Assets::Load<AudioClip>("../sounds/horn"), nullptr);
    EXPECT_EQ(log.errors().size(), 2u);
    EXPECT_TRUE(AudioClip::FindSoundFile("/etc/passwd").empty());
}

TEST(AudioClip, MadeFromSamplesInCode) {
    auto stereo = AudioClip::Create("pair", 2, 44100, std::vector<float>(882, 0.25f));
    ASSERT_NE(stereo, nullptr);
    // 882 values over 2 channels make 441 frames, and 441 / 44100 Hz is 0.01 s.
    EXPECT_EQ(stereo->samples(), 441);
    EXPECT_NEAR(stereo->length(), 0.01f, 1e-6f);
    // A loop end past the clip stops at its end; a start at or after the end loops from the beginning.
    auto longLoop = AudioClip::Create("l", 1, 8000, std::vector<float>(100), 50, 500);
    EXPECT_EQ(longLoop->loopStart(), 50);
    EXPECT_EQ(longLoop->loopEnd(), 100);
    auto backwards = AudioClip::Create("b", 1, 8000, std::vector<float>(100), 80, 40);
    EXPECT_EQ(backwards->loopStart(), 0);
    EXPECT_EQ(backwards->loopEnd(), 40);

    LogCapture log;
    EXPECT_EQ(AudioClip::Create("odd", 2, 44100, std::vector<float>(3)), nullptr);  // half a frame
    EXPECT_EQ(AudioClip::Create("rate", 1, 0, std::vector<float>(3)), nullptr);
    EXPECT_EQ(AudioClip::Create("channels", 0, 44100, {}), nullptr);
    EXPECT_EQ(log.errors().size(), 3u);
}

TEST(AudioBackendChoice, HeadlessOrNoDeviceMeansTheNullBackend) {
    LogCapture log;
    EXPECT_EQ(AudioSystem::CreateBackend(true)->name(), "null");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(AudioSystem::CreateBackend(false, 16, "no such device")->name(), "null");
    // Asserted rather than expected, because the next line indexes the first entry. Falling back
    // from an unknown device is logged as information, while asking for headless logs nothing.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Info);
}

using AudioBuffers = NullAudioTest;

TEST_F(AudioBuffers, SourcesShareAClipsBufferUntilTheClipIsGone) {
    auto clip = Tone("shared", 0.5f);
    auto* a = MakeSource("A", clip, {}, true);
    auto* b = MakeSource("B", clip, {}, true);
    a->Play();
    b->Play();
    Frames(1);
    EXPECT_EQ(null_->liveBufferCount(), 1);
    // Both sources and the test's own pointer let go of the clip, and a frame runs, before the
    // buffer count is expected to reach 0.
    a->SetClip(nullptr);
    b->SetClip(nullptr);
    clip.reset();
    Frames(1);
    EXPECT_EQ(null_->liveBufferCount(), 0);
}

}  // namespace
}  // namespace engine::test
