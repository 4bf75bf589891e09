#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace curbside::synth {

enum class Wave { Sine, Square, Saw, Triangle };
enum class NoiseColor { White, Pink, Brown, Crackle };

// Attack-decay-sustain-release in seconds; the release fades out the last `release` seconds of the
// layer (or clip). All zero is a flat 1.
struct Envelope {
    float attack = 0.0f;
    float decay = 0.0f;
    float sustain = 1.0f;  // level after the decay, 0..1
    float release = 0.0f;
    float At(float t, float length) const;
};

// A periodic modulation: `frequency` Hz, `depth` 0..1 (of the pitch for a vibrato, of the level for
// a tremolo).
struct Modulation {
    float frequency = 0.0f;
    float depth = 0.0f;
};

// A train of puffs at `frequency` Hz that gates a layer: each period opens for `width` (0..1) of it
// with a smooth bump, every puff `roughness` (0..1) of a random amount weaker than the last. An
// engine's firing pulses and a diesel's clatter.
struct Pulse {
    float frequency = 0.0f;
    float width = 0.5f;
    float roughness = 0.0f;
};

// One voice of the recipe: a tone or a noise, placed at `start` for `length` seconds.
struct Layer {
    bool isNoise = false;
    Wave wave = Wave::Sine;
    float frequency = 440.0f;   // Hz at the layer's start
    float frequencyEnd = 0.0f;  // Hz at its end (0: no sweep)
    // Tone only: amplitudes of the harmonic series 1, 2, 3 … of `frequency`, summed as sines (empty:
    // the plain wave).
    std::vector<float> harmonics;
    // Tone only: each cycle's level is up to this much (0..1) lower, at random, eased from cycle to
    // cycle: the unevenness of real combustion.
    float roughness = 0.0f;
    Modulation vibrato;
    Modulation tremolo;
    Pulse pulse;  // frequency 0: none
    NoiseColor noise = NoiseColor::White;
    float density = 200.0f;  // crackle noise: clicks per second
    float lowpass = 0.0f;    // Hz, one-pole low-pass on the layer (0: none)
    float highpass = 0.0f;   // Hz, one-pole high-pass on the layer (0: none)
    float bandpass = 0.0f;   // Hz, centre of a band-pass on the layer (0: none)
    float q = 1.0f;          // quality of the band-pass (higher: narrower)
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
    // s: the sound runs on this long past the loop's end and that overhang is faded into the loop's
    // start, so the jump from end to start continues the waveform with no step.
    float loopCrossfade = 0.0f;

    // Reads a recipe; on failure returns false and says why (with the JSON path) in `error`.
    static bool FromJson(const nlohmann::json& j, Recipe& out, std::string& error);
};

}  // namespace curbside::synth
