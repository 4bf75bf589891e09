/*
 * Recipes written as JSON text are parsed, rendered to float samples in memory and then measured,
 * so what is checked is the sound itself and not the renderer's inner state. Parse and
 * CrossingRate are shared by most of the tests: one turns text into a Recipe, the other reads
 * pitch back out of the samples. Two tests go on into the engine, one by writing a WAV file and
 * loading it as a clip, the other by loading a named clip through the asset store.
 */
#include <stdlib.h>

#include <filesystem>

#include "engine/core/Assets.h"
#include "tests/audio/AudioTestSupport.h"
#include "tools/synth/SynthRecipe.h"
#include "tools/synth/Synthesizer.h"
#include "tools/synth/WavWriter.h"

namespace curbside::synth {
namespace {

// EXPECT is used because ASSERT cannot return from a function that yields a value. A refused
// recipe therefore marks the test failed, but the caller still goes on with whatever r holds.
Recipe Parse(const char* json) {
    Recipe r;
    std::string error;
    EXPECT_TRUE(Recipe::FromJson(nlohmann::json::parse(json), r, error)) << error;
    return r;
}

// Zero crossings upward per second: the frequency of a clean periodic wave.
float CrossingRate(const std::vector<float>& s, int rate, std::size_t from, std::size_t to) {
    int n = 0;
    // A crossing belongs to the sample that arrives at zero or above, so a sample of exactly 0 is
    // counted once. The loop starts at from + 1 because it looks one sample back.
    for (std::size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0.0f && s[i] >= 0.0f) ? 1 : 0;
    return static_cast<float>(n) * static_cast<float>(rate) / static_cast<float>(to - from);
}

TEST(Synth, TonesHaveTheirFrequencyAndSweepsMove) {
    // A wave whose first rise falls on sample 0 loses that crossing and counts 199 in the second,
    // which the tolerance of 2 allows.
    for (const char* wave : {"sine", "square", "saw", "triangle"}) {
        const std::string json = std::string(R"({"sampleRate": 8000, "length": 1, "layers": [{"tone": ")") +
                                 wave + R"(", "frequency": 200, "amplitude": 0.5}]})";
        const auto s = Synthesizer::Render(Parse(json.c_str()));
        ASSERT_EQ(s.size(), 8000u);
        EXPECT_NEAR(CrossingRate(s, 8000, 0, s.size()), 200.0f, 2.0f) << wave;
        EXPECT_LE(*std::max_element(s.begin(), s.end()), 0.5f + 1e-4f) << wave;
    }
    const auto sweep = Synthesizer::Render(Parse(
        R"({"sampleRate": 8000, "length": 1, "layers": [{"tone": "sine", "frequency": 100, "frequencyEnd": 300}]})"));
    // The first tenth of the sweep runs from 100 to 120 Hz, mean 110, and the last from 280 to
    // 300, mean 290. In 800 samples at 8000 Hz one crossing is worth 10 Hz, so a tolerance of 12
    // forgives a single miscount.
    EXPECT_NEAR(CrossingRate(sweep, 8000, 0, 800), 110.0f, 12.0f);
    EXPECT_NEAR(CrossingRate(sweep, 8000, 7200, 8000), 290.0f, 12.0f);
}

TEST(Synth, NoiseIsRepeatableAndColouredNoiseIsDarker) {
    const char* white = R"({"sampleRate": 8000, "length": 0.5, "layers": [{"noise": "white", "seed": 3}]})";
    const char* brown = R"({"sampleRate": 8000, "length": 0.5, "layers": [{"noise": "brown", "seed": 3}]})";
    const auto a = Synthesizer::Render(Parse(white));
    EXPECT_EQ(a, Synthesizer::Render(Parse(white)));
    const auto b = Synthesizer::Render(Parse(brown));
    // Sample-to-sample change measures high-frequency content.
    auto roughness = [](const std::vector<float>& s) {
        // Dividing by the summed level cancels loudness, so only the shape of the noise is
        // compared.
        double d = 0, e = 0;
        for (std::size_t i = 1; i < s.size(); ++i) d += std::abs(s[i] - s[i - 1]), e += std::abs(s[i]);
        return d / e;
    };
    EXPECT_GT(roughness(a), 4.0 * roughness(b));
}

TEST(Synth, TheEnvelopeShapesTheSound) {
    const Envelope env{.attack = 0.1f, .decay = 0.1f, .sustain = 0.5f, .release = 0.2f};
    struct Case {
        float t, level;
    };
    // The sound is 1 s long and the release ends with it, so it starts at 0.8 s: at 0.9 half of
    // the 0.5 sustain is left, 0.25. At 0.15 the decay is halfway from 1 to 0.5, which gives 0.75.
    for (const Case c : {Case{0.0f, 0.0f}, Case{0.05f, 0.5f}, Case{0.1f, 1.0f}, Case{0.15f, 0.75f},
                         Case{0.5f, 0.5f}, Case{0.9f, 0.25f}, Case{1.0f, 0.0f}})
        EXPECT_NEAR(env.At(c.t, 1.0f), c.level, 1e-5f) << "t " << c.t;
    EXPECT_EQ(Envelope{}.At(0.3f, 1.0f), 1.0f);
}

TEST(Synth, BadRecipesAreRefusedWithThePlace) {
    struct Case {
        const char* json;
        const char* where;
    };
    const Case cases[] = {
        {R"({"layers": []})", "/layers"},
        {R"({"layers": [{"tone": "piano"}]})", "/layers/0/tone"},
        {R"({"layers": [{"tone": "sine", "noise": "white"}]})", "/layers/0"},
        {R"({"layers": [{"tone": "sine", "frequency": 30000}]})", "/layers/0/frequency"},
        {R"({"layers": [{"tone": "sine"}], "loop": {"start": 0.8, "end": 0.2}})", "/loop"},
        {R"({"layers": [{"tone": "sine"}], "volume": 1})", "/volume"},
        {R"({"length": "long", "layers": [{"tone": "sine"}]})", "/length"},
    };
    for (const Case& c : cases) {
        Recipe r;
        std::string error;
        EXPECT_FALSE(Recipe::FromJson(nlohmann::json::parse(c.json), r, error)) << c.json;
        // rfind with position 0 tests for a prefix: the message must begin with the place, and the
        // wording after it is free.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.json << " gave " << error;
    }
}

TEST(Synth, WrittenLoopPointsReachTheGamesClip) {
    const Recipe r = Parse(
        R"({"sampleRate": 8000, "length": 1, "layers": [{"tone": "sine", "frequency": 100}], "loop": {"start": 0.25, "end": 0.75}})");
    // The process id keeps test processes that run at the same time from sharing a file.
    const auto file =
        std::filesystem::temp_directory_path() / ("curbside-synth-" + std::to_string(getpid()) + ".wav");
    std::string error;
    ASSERT_TRUE(WavWriter::Write(file, Synthesizer::Render(r), r.sampleRate, Synthesizer::LoopStartFrame(r),
                                 Synthesizer::LoopEndFrame(r), error))
        << error;
    auto clip = engine::AudioClip::LoadFile(file);
    // Removed before the first ASSERT on the clip, so a failed load leaves no file behind.
    std::filesystem::remove(file);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->samples(), 8000);
    // Loop times become frames by the sample rate: 0.25 s × 8000 is 2000 and 0.75 s × 8000 is
    // 6000.
    EXPECT_EQ(clip->loopStart(), 2000);
    EXPECT_EQ(clip->loopEnd(), 6000);
    // One period is 80 samples, so sample 20 is the crest of the sine, where a wrong level shows
    // most.
    EXPECT_NEAR(clip->data()[20], std::sin(2.0 * std::numbers::pi * 100 * 20 / 8000.0), 1e-3);
}

TEST(Synth, TheBuildsTestToneIsFoundByName) {
    engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
    // The store is reached through static calls and outlives the test, so it is cleared before the
    // load and again at the end.
    engine::Assets::Clear();
    auto tone = engine::Assets::Load<engine::AudioClip>("sounds/test_tone");
    ASSERT_NE(tone, nullptr) << "looked in " << engine::AudioClip::GeneratedContentRoot();
    EXPECT_EQ(tone->frequency(), 44100);
    EXPECT_EQ(tone->samples(), 44100);
    EXPECT_EQ(tone->loopEnd(), 44100);
    const std::vector<float> s(tone->data().begin(), tone->data().end());
    EXPECT_NEAR(CrossingRate(s, 44100, 0, s.size()), 440.0f, 2.0f);
    engine::Assets::Clear();
}

}  // namespace
}  // namespace curbside::synth
