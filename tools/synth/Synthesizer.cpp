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
    float density = 200.0f;  // crackle: clicks per second
    float rate = 44100.0f;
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
            case NoiseColor::Crackle: {  // sparse clicks of random size and sign: grit, gravel
                const float u = static_cast<float>(static_cast<double>(rng()) / 4294967295.0);
                return u < density / rate ? w : 0.0f;
            }
        }
        return w;
    }
};

// Uniform in [0, 1) from the raw generator.
float Unit(std::mt19937& rng) {
    return static_cast<float>(static_cast<double>(rng()) / 4294967296.0);
}

// Audio-EQ-cookbook band-pass with 0 dB peak, direct form I.
struct BandPass {
    float b0 = 1, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(float f, float q, float rate) {
        const float w = 2.0f * std::numbers::pi_v<float> * f / rate;
        const float alpha = std::sin(w) / (2.0f * q);
        const float a0 = 1.0f + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2.0f * std::cos(w) / a0;
        a2 = (1.0f - alpha) / a0;
    }
    float Next(float x) {
        const float y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// A level that is redrawn once per cycle (1 − roughness × random) and eased linearly from one cycle's
// value to the next, so the unevenness has no clicks.
struct CycleLevel {
    std::mt19937 rng;
    float roughness;
    float from = 1.0f, to = 1.0f;
    explicit CycleLevel(std::uint32_t seed, float r) : rng(seed), roughness(r) {
        from = Draw();
        to = Draw();
    }
    float Draw() { return 1.0f - roughness * Unit(rng); }
    // `phase` is the position in the cycle, 0..1; `wrapped` is true on the sample a new cycle began.
    float At(double phase, bool wrapped) {
        if (wrapped) {
            from = to;
            to = Draw();
        }
        return from + (to - from) * static_cast<float>(phase);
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
    const float rate = static_cast<float>(r.sampleRate);
    const float clipLength = static_cast<float>(out.size()) / rate;
    const int first = static_cast<int>(std::lround(layer.start * r.sampleRate));
    const float length =
        layer.length > 0.0f ? std::min(layer.length, clipLength - layer.start) : clipLength - layer.start;
    const int count =
        std::min(static_cast<int>(std::lround(length * r.sampleRate)), static_cast<int>(out.size()) - first);
    Noise noise(layer.seed, layer.noise);
    noise.density = layer.density;
    noise.rate = rate;
    CycleLevel toneLevel(layer.seed * 2654435761u + 1u, layer.roughness);
    CycleLevel puffLevel(layer.seed * 2246822519u + 7u, layer.pulse.roughness);
    double phase = 0.0, pulsePhase = 0.0;
    float lowpassed = 0.0f, hpIn = 0.0f, hpOut = 0.0f;
    BandPass band(layer.bandpass > 0.0f ? layer.bandpass : 1000.0f, layer.q, rate);
    const float alpha =
        layer.lowpass > 0.0f ? 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * layer.lowpass / rate) : 1.0f;
    const float hpKeep =
        layer.highpass > 0.0f ? std::exp(-2.0f * std::numbers::pi_v<float> * layer.highpass / rate) : 0.0f;
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / rate;
        float v;
        if (layer.isNoise) {
            v = noise.Next();
        } else {
            if (layer.harmonics.empty()) {
                v = WaveAt(layer.wave, phase);
            } else {
                v = 0.0f;
                for (std::size_t k = 0; k < layer.harmonics.size(); ++k)
                    v += layer.harmonics[k] * static_cast<float>(std::sin(kTwoPi * static_cast<double>(k + 1) * phase));
            }
            float f = layer.frequencyEnd > 0.0f
                          ? layer.frequency + (layer.frequencyEnd - layer.frequency) * (t / std::max(length, 1e-6f))
                          : layer.frequency;
            if (layer.vibrato.frequency > 0.0f)
                f *= 1.0f + layer.vibrato.depth * static_cast<float>(std::sin(kTwoPi * layer.vibrato.frequency * t));
            phase += static_cast<double>(f) / r.sampleRate;
            const bool wrapped = phase >= 1.0;
            phase -= std::floor(phase);
            if (layer.roughness > 0.0f)
                v *= toneLevel.At(phase, wrapped);
        }
        if (layer.pulse.frequency > 0.0f) {
            // A raised-cosine puff over the first `width` of every period.
            const float w = layer.pulse.width;
            const float gate = pulsePhase < w ? 0.5f - 0.5f * static_cast<float>(std::cos(kTwoPi * pulsePhase / w)) : 0.0f;
            pulsePhase += static_cast<double>(layer.pulse.frequency) / r.sampleRate;
            const bool wrapped = pulsePhase >= 1.0;
            pulsePhase -= std::floor(pulsePhase);
            v *= gate * puffLevel.At(0.0, wrapped);
        }
        if (layer.tremolo.frequency > 0.0f)
            v *= 1.0f - layer.tremolo.depth * 0.5f *
                            (1.0f + static_cast<float>(std::sin(kTwoPi * layer.tremolo.frequency * t)));
        if (layer.bandpass > 0.0f)
            v = band.Next(v);
        if (layer.highpass > 0.0f) {
            hpOut = hpKeep * (hpOut + v - hpIn);
            hpIn = v;
            v = hpOut;
        }
        lowpassed += alpha * (v - lowpassed);
        out[static_cast<std::size_t>(first + i)] += lowpassed * layer.amplitude * layer.envelope.At(t, length);
    }
}

std::vector<float> Synthesizer::Render(const Recipe& r) {
    // A cross-faded loop is rendered that much longer; the overhang is folded into the loop's start.
    const int loopStart = LoopStartFrame(r);
    const int loopEnd = LoopEndFrame(r);
    const int fade = loopEnd > loopStart ? static_cast<int>(std::lround(r.loopCrossfade * r.sampleRate)) : 0;
    const std::size_t frames = static_cast<std::size_t>(std::lround(r.length * r.sampleRate));
    std::vector<float> out(std::max(frames, static_cast<std::size_t>(loopEnd + fade)), 0.0f);
    for (const Layer& layer : r.layers) AddLayer(r, layer, out);
    // Right after the loop's end the sound carries on with the overhang's first sample, so fading
    // the start from the overhang into itself makes the jump back a continuation.
    for (int i = 0; i < fade; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(fade);
        const std::size_t at = static_cast<std::size_t>(loopStart + i);
        out[at] = out[at] * k + out[static_cast<std::size_t>(loopEnd + i)] * (1.0f - k);
    }
    out.resize(frames);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(r.sampleRate);
        out[i] = std::clamp(out[i] * r.gain * r.envelope.At(t, r.length), -1.0f, 1.0f);
    }
    return out;
}

}  // namespace curbside::synth
