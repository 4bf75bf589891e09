// The OpenAL backend against OpenAL Soft's wave-file writer: the device mixes in real time into a .wav
// file instead of a sound card, so this runs on machines without one. The driver and its file are
// chosen through OpenAL Soft's environment (ALSOFT_DRIVERS, ALSOFT_CONF), which it reads once, before
// its first device opens — so they are set before main.
#include <sndfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/OpenALBackend.h"
#include "tests/audio/AudioTestSupport.h"

namespace engine::test {
namespace {

// The writer's folder, removed when the test program ends.
struct CaptureDir {
    std::filesystem::path dir;
    ~CaptureDir() {
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
};
CaptureDir g_captureDir;

std::filesystem::path& CaptureFile() {
    static std::filesystem::path file;
    return file;
}

const bool kWaveWriterConfigured = [] {
    char dir[] = "/tmp/curbside-audio-XXXXXX";
    if (!mkdtemp(dir))
        return false;
    g_captureDir.dir = dir;
    CaptureFile() = std::filesystem::path(dir) / "capture.wav";
    const auto conf = std::filesystem::path(dir) / "alsoft.conf";
    std::ofstream(conf)
        << "[general]\nchannels = stereo\nfrequency = 44100\nsample-type = float32\nhrtf = false\n"
           "stereo-mode = speakers\n[wave]\nfile = "
        << CaptureFile().string() << "\n";
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    return true;
}();

struct Capture {
    int rate = 0;
    std::vector<float> left, right;
};

// Reads the writer's file, leaving out the silence before the sound started.
Capture ReadCapture() {
    Capture c;
    SF_INFO info{};
    SNDFILE* f = sf_open(CaptureFile().c_str(), SFM_READ, &info);
    if (!f)
        return c;
    std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, frames.data(), info.frames);
    sf_close(f);
    c.rate = info.samplerate;
    bool started = false;
    for (sf_count_t i = 0; i < info.frames; ++i) {
        float l = frames[static_cast<std::size_t>(i * info.channels)];
        float r = info.channels > 1 ? frames[static_cast<std::size_t>(i * info.channels + 1)] : l;
        started = started || std::abs(l) > 1e-4f || std::abs(r) > 1e-4f;
        if (!started)
            continue;
        c.left.push_back(l);
        c.right.push_back(r);
    }
    return c;
}

// Power of one frequency in the signal (Goertzel).
double PowerAt(const std::vector<float>& x, int rate, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / rate, k = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float v : x) {
        const double s = v + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

double DominantFrequency(const std::vector<float>& x, int rate) {
    double best = 0, bestPower = -1;
    for (double hz = 100; hz <= 4000; hz += 2) {
        double p = PowerAt(x, rate, hz);
        if (p > bestPower)
            bestPower = p, best = hz;
    }
    return best;
}

double Rms(const std::vector<float>& x) {
    double sum = 0;
    for (float v : x) sum += double(v) * v;
    return x.empty() ? 0.0 : std::sqrt(sum / x.size());
}

class OpenALWaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kWaveWriterConfigured);
        auto backend = OpenALBackend::Open(16);
        ASSERT_NE(backend, nullptr) << "OpenAL Soft's wave writer did not open";
        audio_ = &engine_.AddSubsystem<AudioSystem>(std::move(backend));
        GameObject::Create("Ears")->AddComponent<AudioListener>();
    }
    // Lets the device mix for a while, then closes it so the writer finishes the file.
    Capture Record(std::chrono::milliseconds duration) {
        engine_.RunFrames(1);
        std::this_thread::sleep_for(duration);
        engine_.RunFrames(1);
        engine_.UnregisterSubsystem(*audio_);
        engine_.Shutdown();
        return ReadCapture();
    }

    Engine engine_{EngineOptions{.headless = true, .forcedFrameTime = 0.02f}};
    AudioSystem* audio_ = nullptr;
};

TEST_F(OpenALWaveTest, AClipAtPitchTwoSoundsAnOctaveUp) {
    auto* s = GameObject::Create("Tone")->AddComponent<AudioSource>();
    s->SetClip(Tone("a440", 1.0f, 440.0f, 44100));
    s->SetLoop(true);
    s->SetPitch(2.0f);
    s->Play();
    Capture c = Record(std::chrono::milliseconds(400));
    ASSERT_GT(c.left.size(), 4000u) << "too little was captured";
    std::vector<float> mono(c.left.size());
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = c.left[i] + c.right[i];
    EXPECT_NEAR(DominantFrequency(mono, c.rate), 880.0, 880.0 * 0.02);
}

TEST_F(OpenALWaveTest, ASourceToTheRightIsLouderOnTheRight) {
    auto* s = GameObject::Create("Right")->AddComponent<AudioSource>();
    s->transform()->SetPosition({10, 0, 0});
    s->SetClip(Tone("a440", 1.0f, 440.0f, 44100));
    s->SetLoop(true);
    s->SetSpatialBlend(1.0f);
    s->Play();
    Capture c = Record(std::chrono::milliseconds(300));
    ASSERT_GT(c.left.size(), 4000u) << "too little was captured";
    const double left = Rms(c.left), right = Rms(c.right);
    EXPECT_GT(right, 2.0 * left) << "left " << left << " right " << right;
    // 10 m with the default minDistance of 1 m: a tenth of the clip's level, split over two channels.
    EXPECT_GT(right, 0.01);
    EXPECT_LT(right, 0.2);
}

}  // namespace
}  // namespace engine::test
