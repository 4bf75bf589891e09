#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace curbside::synth {

// Writes mono 16-bit wave files, with the loop points in the file's instrument chunk so the game's
// clip loader picks them up.
class WavWriter {
public:
    // loopEnd 0: no loop points. On failure returns false with the reason in `error`.
    static bool Write(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate,
                      int loopStart, int loopEnd, std::string& error);
};

}  // namespace curbside::synth
