// The game's own sound set: every recipe renders, every loop joins without a step, and every engine
// recording sits on the firing frequency of the rpm it was made for, so pitch = rpm / that rpm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "tools/synth/SynthRecipe.h"
#include "tools/synth/Synthesizer.h"

namespace curbside::synth {
namespace {

std::vector<std::filesystem::path> Recipes() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(CURBSIDE_SOURCE_DIR "/content/sounds/recipes"))
        if (e.path().extension() == ".json")
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

Recipe Load(const std::filesystem::path& p) {
    std::ifstream in(p);
    Recipe r;
    std::string error;
    EXPECT_TRUE(Recipe::FromJson(nlohmann::json::parse(in), r, error)) << p << ": " << error;
    return r;
}

TEST(SoundSet, EveryLoopJoinsWithoutAStep) {
    int loops = 0;
    for (const auto& p : Recipes()) {
        const Recipe r = Load(p);
        const auto s = Synthesizer::Render(r);
        ASSERT_FALSE(s.empty()) << p;
        const int start = Synthesizer::LoopStartFrame(r), end = Synthesizer::LoopEndFrame(r);
        if (end <= start)
            continue;
        ++loops;
        // The jump from the last looped sample back to the first must look like a step inside the loop
        // (no larger than all but the steepest thousandth of them).
        std::vector<float> steps;
        for (int i = start + 1; i < end; ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 999 / 1000), steps.end());
        const float usual = steps[steps.size() * 999 / 1000];
        EXPECT_LE(std::abs(s[static_cast<std::size_t>(start)] - s[static_cast<std::size_t>(end - 1)]), usual)
            << p.filename();
    }
    EXPECT_GE(loops, 20);
}

// The strongest frequency of a signal between lo and hi Hz.
double Dominant(const std::vector<float>& s, int rate, double lo, double hi) {
    double best = lo, bestPower = -1;
    for (double f = lo; f <= hi; f += 0.5) {
        const double w = 2.0 * std::numbers::pi * f / rate, c = 2.0 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (float v : s) {
            const double s0 = v + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

TEST(SoundSet, EngineRecordingsSitOnTheirFiringFrequency) {
    struct Engine {
        const char* name;
        double firingHz;  // reference rpm / 60 × firings per turn
    };
    for (const Engine& e : {Engine{"hatch", 3000 / 60.0 * 2}, Engine{"coupe", 3000 / 60.0 * 3},
                            Engine{"diesel", 2000 / 60.0 * 3}}) {
        for (const char* layer : {"low", "mid", "high"}) {
            const std::string name = std::string("engine_") + e.name + "_" + layer + ".json";
            const Recipe r = Load(std::filesystem::path(CURBSIDE_SOURCE_DIR "/content/sounds/recipes") / name);
            auto s = Synthesizer::Render(r);
            s.resize(static_cast<std::size_t>(r.sampleRate) / 2);
            EXPECT_NEAR(Dominant(s, r.sampleRate, 20, 2000), e.firingHz, 1.0) << name;
        }
    }
}

}  // namespace
}  // namespace curbside::synth
