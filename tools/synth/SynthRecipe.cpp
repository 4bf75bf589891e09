/*
 * Evaluates envelopes and turns JSON into a checked Recipe. FromJson passes one Reader through the
 * clip, loop and layer fields; it records the first problem and lets parsing go on, so the final
 * result rests on its ok flag. Sample rate and length have to be read first, because later limits
 * are computed from them. Ranges enforced here also keep the synthesizer's divisions and filters
 * within bounds.
 */
#include "tools/synth/SynthRecipe.h"

#include <algorithm>

namespace curbside::synth {

// Works out the attack, decay or sustain level, then scales it by the release. With attack 0.1,
// decay 0.2, sustain 0.5, release 0.4 and length 1: t = 0.05 gives 0.5, t = 0.2 gives 1 - 0.5 *
// 0.1 / 0.2 = 0.75, and t = 0.8 gives 0.5 * 0.2 / 0.4 = 0.25.
float Envelope::At(float t, float length) const {
    float level = 1.0f;
    // The checks against zero prevent division by zero. With neither attack nor decay the level
    // stays 1 and sustain has no effect.
    if (attack > 0.0f && t < attack)
        level = t / attack;
    else if (decay > 0.0f && t < attack + decay)
        level = 1.0f - (1.0f - sustain) * (t - attack) / decay;
    else if (attack > 0.0f || decay > 0.0f)
        level = sustain;
    // Multiplying, not replacing, lets a long release overlap the attack or decay without a jump;
    // the floor at 0 covers times past the end.
    if (release > 0.0f && t > length - release)
        level *= std::max(0.0f, (length - t) / release);
    return level;
}

namespace {

// Holds a reference to the caller's error string, so it must not outlive that string.
struct Reader {
    std::string& error;
    bool ok = true;

    void Fail(const std::string& path, const std::string& why) {
        // Later failures are often consequences of the first, so only the first message is kept.
        if (ok)
            error = path + ": " + why;
        ok = false;
    }
    // A missing key is no error and leaves the default in place, as does a value that fails. Both
    // limits are inclusive, and an integer target drops the fraction: 22050.7 becomes 22050.
    template <class T>
    void Number(const nlohmann::json& j, const char* key, const std::string& path, T& out, double lo,
                double hi) {
        if (!j.contains(key))
            return;
        const auto& v = j.at(key);
        const std::string at = path + "/" + key;
        if (!v.is_number())
            return Fail(at, "expected a number");
        const double d = v.get<double>();
        // Written as a negated test so that NaN is refused too. Checking before the cast keeps the
        // conversion to int or uint32 in range.
        if (!(d >= lo && d <= hi))
            return Fail(at, "must be between " + std::to_string(lo) + " and " + std::to_string(hi));
        out = static_cast<T>(d);
    }
    void Env(const nlohmann::json& j, const std::string& path, Envelope& e) {
        if (!j.is_object())
            return Fail(path, "expected an object");
        Known(j, path, {"attack", "decay", "sustain", "release"});
        Number(j, "attack", path, e.attack, 0, 60);
        Number(j, "decay", path, e.decay, 0, 60);
        Number(j, "sustain", path, e.sustain, 0, 1);
        Number(j, "release", path, e.release, 0, 60);
    }
    void Mod(const nlohmann::json& j, const std::string& path, Modulation& m) {
        if (!j.is_object())
            return Fail(path, "expected an object");
        Known(j, path, {"frequency", "depth"});
        Number(j, "frequency", path, m.frequency, 0, 1000);
        Number(j, "depth", path, m.depth, 0, 1);
    }
    // Catches misspelled keys, which Number would otherwise take as absent. It runs before the
    // values are read, so the unknown field is the error reported.
    void Known(const nlohmann::json& j, const std::string& path, std::initializer_list<const char*> keys) {
        for (const auto& [k, v] : j.items())
            if (std::none_of(keys.begin(), keys.end(), [&](const char* n) { return k == n; }))
                Fail(path + "/" + k, "unknown field");
    }
};

}  // namespace

// On failure the recipe may be partly filled and must not be used; on success the error string is
// left untouched.
bool Recipe::FromJson(const nlohmann::json& j, Recipe& out, std::string& error) {
    Reader r{error};
    // Starting from defaults stops values of an earlier recipe from surviving where a key is
    // absent.
    out = Recipe{};
    if (!j.is_object()) {
        error = "/: expected an object";
        return false;
    }
    r.Known(j, "", {"sampleRate", "length", "gain", "envelope", "layers", "loop"});
    r.Number(j, "sampleRate", "", out.sampleRate, 8000, 192000);
    r.Number(j, "length", "", out.length, 0.001, 600);
    r.Number(j, "gain", "", out.gain, 0, 16);
    if (j.contains("envelope"))
        r.Env(j["envelope"], "/envelope", out.envelope);
    if (j.contains("loop")) {
        const auto& l = j["loop"];
        if (!l.is_object()) {
            r.Fail("/loop", "expected an object");
        } else {
            r.Known(l, "/loop", {"start", "end", "crossfade"});
            // A loop without an end runs to the end of the clip: start 1 in a 3 second clip loops
            // from 1 to 3. With no loop object the end stays 0, which means no loop.
            out.loopEnd = out.length;
            r.Number(l, "start", "/loop", out.loopStart, 0, out.length);
            r.Number(l, "end", "/loop", out.loopEnd, 0, out.length);
            r.Number(l, "crossfade", "/loop", out.loopCrossfade, 0, 10);
            // Render blends this many seconds from the loop's start onward, so the loop has to be
            // that long: 1 to 1.5 with a crossfade of 0.6 is refused.
            if (r.ok && out.loopCrossfade > 0.0f && out.loopEnd - out.loopStart < out.loopCrossfade)
                r.Fail("/loop/crossfade", "longer than the loop");
            if (r.ok && out.loopEnd <= out.loopStart)
                r.Fail("/loop", "end must come after start");
        }
    }
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty()) {
        r.Fail("/layers", "expected a list of at least one layer");
        return false;
    }
    for (std::size_t i = 0; i < j["layers"].size(); ++i) {
        const auto& lj = j["layers"][i];
        const std::string path = "/layers/" + std::to_string(i);
        if (!lj.is_object()) {
            r.Fail(path, "expected an object");
            continue;
        }
        r.Known(lj, path,
                {"tone", "noise", "frequency", "frequencyEnd", "harmonics", "roughness", "vibrato", "tremolo",
                 "pulse", "density", "lowpass", "highpass", "bandpass", "q", "seed", "amplitude", "start",
                 "length", "envelope"});
        Layer layer;
        // Equal answers mean both keys or neither, and either way the kind of layer is undecided.
        if (lj.contains("tone") == lj.contains("noise")) {
            r.Fail(path, "a layer is either a \"tone\" or a \"noise\"");
            continue;
        }
        if (lj.contains("tone")) {
            // A value that is not a string becomes empty, matches no name and ends in the same
            // failure as an unknown one.
            const std::string w = lj["tone"].is_string() ? lj["tone"].get<std::string>() : "";
            if (w == "sine")
                layer.wave = Wave::Sine;
            else if (w == "square")
                layer.wave = Wave::Square;
            else if (w == "saw")
                layer.wave = Wave::Saw;
            else if (w == "triangle")
                layer.wave = Wave::Triangle;
            else
                r.Fail(path + "/tone", "expected \"sine\", \"square\", \"saw\" or \"triangle\"");
        } else {
            layer.isNoise = true;
            const std::string c = lj["noise"].is_string() ? lj["noise"].get<std::string>() : "";
            if (c == "white")
                layer.noise = NoiseColor::White;
            else if (c == "pink")
                layer.noise = NoiseColor::Pink;
            else if (c == "brown")
                layer.noise = NoiseColor::Brown;
            else if (c == "crackle")
                layer.noise = NoiseColor::Crackle;
            else
                r.Fail(path + "/noise", "expected \"white\", \"pink\", \"brown\" or \"crackle\"");
        }
        // Half the sample rate is the highest frequency the samples can carry: 22050 Hz at 44100.
        // The band-pass stops at 95 % of it, since at the limit itself the filter's sine term
        // falls to zero. The lower bounds on q here and on the pulse width below keep the
        // synthesizer from dividing by zero.
        const double nyquist = out.sampleRate / 2.0;
        r.Number(lj, "frequency", path, layer.frequency, 1, nyquist);
        r.Number(lj, "frequencyEnd", path, layer.frequencyEnd, 0, nyquist);
        r.Number(lj, "lowpass", path, layer.lowpass, 0, nyquist);
        r.Number(lj, "highpass", path, layer.highpass, 0, nyquist);
        r.Number(lj, "bandpass", path, layer.bandpass, 0, nyquist * 0.95);
        r.Number(lj, "q", path, layer.q, 0.1, 100);
        r.Number(lj, "roughness", path, layer.roughness, 0, 1);
        r.Number(lj, "density", path, layer.density, 0.1, nyquist);
        // Indexing a const json object with an absent key is undefined, hence the contains check
        // before each lookup.
        if (lj.contains("harmonics")) {
            const auto& h = lj["harmonics"];
            if (!h.is_array() || h.empty() || h.size() > 64) {
                r.Fail(path + "/harmonics", "expected a list of 1 to 64 amplitudes");
            } else {
                for (std::size_t k = 0; k < h.size(); ++k) {
                    if (!h[k].is_number() || h[k].get<double>() < 0 || h[k].get<double>() > 16) {
                        r.Fail(path + "/harmonics/" + std::to_string(k), "expected an amplitude 0 to 16");
                        break;
                    }
                    layer.harmonics.push_back(h[k].get<float>());
                }
            }
        }
        if (lj.contains("vibrato"))
            r.Mod(lj["vibrato"], path + "/vibrato", layer.vibrato);
        if (lj.contains("tremolo"))
            r.Mod(lj["tremolo"], path + "/tremolo", layer.tremolo);
        if (lj.contains("pulse")) {
            const auto& pj = lj["pulse"];
            const std::string pp = path + "/pulse";
            if (!pj.is_object()) {
                r.Fail(pp, "expected an object");
            } else {
                r.Known(pj, pp, {"frequency", "width", "roughness"});
                r.Number(pj, "frequency", pp, layer.pulse.frequency, 0.1, nyquist);
                r.Number(pj, "width", pp, layer.pulse.width, 0.01, 1);
                r.Number(pj, "roughness", pp, layer.pulse.roughness, 0, 1);
            }
        }
        r.Number(lj, "seed", path, layer.seed, 0, 4294967295.0);
        r.Number(lj, "amplitude", path, layer.amplitude, 0, 16);
        r.Number(lj, "start", path, layer.start, 0, out.length);
        r.Number(lj, "length", path, layer.length, 0, out.length);
        if (lj.contains("envelope"))
            r.Env(lj["envelope"], path + "/envelope", layer.envelope);
        // A layer with a bad field is still added, so that the remaining layers are parsed; the ok
        // flag makes the whole call fail.
        out.layers.push_back(layer);
    }
    return r.ok;
}

}  // namespace curbside::synth
