#pragma once
#include <vector>

#include "tools/synth/SynthRecipe.h"

namespace curbside::synth {

// Turns a recipe into mono samples. Deterministic: the same recipe always gives the same samples, so
// a rebuild does not change the game's sounds.
class Synthesizer {
public:
    static std::vector<float> Render(const Recipe& recipe);
    // Loop points of the rendered clip in frames ([start, end), 0/0 without a loop).
    static int LoopStartFrame(const Recipe& recipe);
    static int LoopEndFrame(const Recipe& recipe);

private:
    static void AddLayer(const Recipe& recipe, const Layer& layer, std::vector<float>& out);
};

}  // namespace curbside::synth
