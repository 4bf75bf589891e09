#include "tools/synth/Synthesizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace curbside::synth {

namespace {

// One period of a wave at phase p in [0, 1).
float WaveAt(Wave w, double p) {
    switch (w) {
        case Wave::Sine:
            return static_cast<float>(std::sin(2.0 * std::numbers::pi * p));
        case Wave::Square:
            return p < 0.5 ? 1.0f : -1.0f;
        case Wave::Saw:
            return static_cast<float>(2.0 * p - 1.0);
        case Wave::Triangle:
            return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    }
    return 0.0f;
}

// White noise in [-1, 1] from a fixed generator (the standard distributions may differ between
// library versions; the raw mt19937 sequence does not).
struct Noise {
    std::mt19937 rng;
    NoiseColor color;
    float b0 = 0, b1 = 0, b2 = 0, brown = 0;
    Noise(std::uint32_t seed, NoiseColor c) : rng(seed), color(c) {}
    float White() { return static_cast<float>(static_cast<double>(rng()) / 4294967295.0 * 2.0 - 1.0); }
    float Next() {
        float w = White();
        switch (color) {
            case NoiseColor::White:
                return w;
            case NoiseColor::Pink:  // a light three-pole approximation of 1/f
                b0 = 0.99765f * b0 + w * 0.0990460f;
                b1 = 0.96300f * b1 + w * 0.2965164f;
                b2 = 0.57000f * b2 + w * 1.0526913f;
                return (b0 + b1 + b2 + w * 0.1848f) * 0.25f;
            case NoiseColor::Brown:  // leaky integral of white noise
                brown = 0.98f * brown + 0.02f * w;
                return brown * 6.0f;
        }
        return w;
    }
};

}  // namespace

int Synthesizer::LoopStartFrame(const Recipe& r) {
    return r.loopEnd > r.loopStart ? static_cast<int>(std::lround(r.loopStart * r.sampleRate)) : 0;
}

int Synthesizer::LoopEndFrame(const Recipe& r) {
    return r.loopEnd > r.loopStart ? static_cast<int>(std::lround(r.loopEnd * r.sampleRate)) : 0;
}

void Synthesizer::AddLayer(const Recipe& r, const Layer& layer, std::vector<float>& out) {
    const int first = static_cast<int>(std::lround(layer.start * r.sampleRate));
    const float length =
        layer.length > 0.0f ? std::min(layer.length, r.length - layer.start) : r.length - layer.start;
    const int count =
        std::min(static_cast<int>(std::lround(length * r.sampleRate)), static_cast<int>(out.size()) - first);
    Noise noise(layer.seed, layer.noise);
    double phase = 0.0;
    float lowpassed = 0.0f;
    const float alpha = layer.lowpass > 0.0f
                            ? 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * layer.lowpass /
                                              static_cast<float>(r.sampleRate))
                            : 1.0f;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(r.sampleRate);
        float v;
        if (layer.isNoise) {
            v = noise.Next();
        } else {
            v = WaveAt(layer.wave, phase);
            const float f =
                layer.frequencyEnd > 0.0f
                    ? layer.frequency + (layer.frequencyEnd - layer.frequency) * (t / std::max(length, 1e-6f))
                    : layer.frequency;
            phase += static_cast<double>(f) / r.sampleRate;
            phase -= std::floor(phase);
        }
        lowpassed += alpha * (v - lowpassed);
        out[static_cast<std::size_t>(first + i)] +=
            lowpassed * layer.amplitude * layer.envelope.At(t, length);
    }
}

std::vector<float> Synthesizer::Render(const Recipe& r) {
    std::vector<float> out(static_cast<std::size_t>(std::lround(r.length * r.sampleRate)), 0.0f);
    for (const Layer& layer : r.layers) AddLayer(r, layer, out);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(r.sampleRate);
        out[i] = std::clamp(out[i] * r.gain * r.envelope.At(t, r.length), -1.0f, 1.0f);
    }
    return out;
}

}  // namespace curbside::synth
