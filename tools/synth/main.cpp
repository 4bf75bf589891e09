// curbside_synth RECIPE.json OUT.wav — renders one sound recipe into a wave file. The build runs it
// for every recipe under content/sounds/recipes/.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/synth/SynthRecipe.h"
#include "tools/synth/Synthesizer.h"
#include "tools/synth/WavWriter.h"

// Exits with 2 for a wrong argument count, 1 when reading, checking or writing fails, and 0 once
// the wave file is written. Each failure message starts with the path of the file it concerns.
int main(int argc, char** argv) {
    using namespace curbside::synth;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RECIPE.json OUT.wav\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", argv[1]);
        return 1;
    }
    // With exceptions switched off, a syntax error comes back as a discarded value, which has to
    // be tested before the recipe is read from it.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        std::fprintf(stderr, "%s: not valid JSON\n", argv[1]);
        return 1;
    }
    Recipe recipe;
    std::string error;
    if (!Recipe::FromJson(j, recipe, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const auto samples = Synthesizer::Render(recipe);
    if (!WavWriter::Write(argv[2], samples, recipe.sampleRate, Synthesizer::LoopStartFrame(recipe),
                          Synthesizer::LoopEndFrame(recipe), error)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return 0;
}
