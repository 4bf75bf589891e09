#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace curbside::synth {

enum class Wave { Sine, Square, Saw, Triangle };
enum class NoiseColor { White, Pink, Brown };

// Attack-decay-sustain-release in seconds; the release fades out the last `release` seconds of the
// layer (or clip). All zero is a flat 1.
struct Envelope {
    float attack = 0.0f;
    float decay = 0.0f;
    float sustain = 1.0f;  // level after the decay, 0..1
    float release = 0.0f;
    float At(float t, float length) const;
};

// One voice of the recipe: a tone or a noise, placed at `start` for `length` seconds.
struct Layer {
    bool isNoise = false;
    Wave wave = Wave::Sine;
    float frequency = 440.0f;   // Hz at the layer's start
    float frequencyEnd = 0.0f;  // Hz at its end (0: no sweep)
    NoiseColor noise = NoiseColor::White;
    float lowpass = 0.0f;    // Hz, one-pole low-pass on the layer (0: none)
    std::uint32_t seed = 1;  // noise seed, so a rebuild writes the same file
    float amplitude = 1.0f;
    float start = 0.0f;   // s
    float length = 0.0f;  // s (0: to the clip's end)
    Envelope envelope;
};

// A sound described as data: the layers are summed, shaped by the clip's envelope, scaled by `gain`
// and clipped to [-1, 1]. A loop (seconds) is written into the file for looping sources.
struct Recipe {
    int sampleRate = 44100;
    float length = 1.0f;  // s
    float gain = 1.0f;
    Envelope envelope;
    std::vector<Layer> layers;
    float loopStart = 0.0f;  // s
    float loopEnd = 0.0f;    // s (0: no loop points)

    // Reads a recipe; on failure returns false and says why (with the JSON path) in `error`.
    static bool FromJson(const nlohmann::json& j, Recipe& out, std::string& error);
};

}  // namespace curbside::synth
