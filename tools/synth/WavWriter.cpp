/*
 * Writes float samples as a mono 16-bit WAV through libsndfile, with an optional forward loop. The
 * data goes to a temporary file that takes the target's name only once every sample is written;
 * failures after opening remove it and return a message.
 */
#include "tools/synth/WavWriter.h"

#include <sndfile.h>

namespace curbside::synth {

bool WavWriter::Write(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate,
                      int loopStart, int loopEnd, std::string& error) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // A failure to create the directory is not reported here; opening the file then fails and
    // supplies the message.
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    // Write next to the target and rename, so a failed run never leaves a half file the build trusts.
    const std::filesystem::path temp = file.string() + ".part";
    SNDFILE* f = sf_open(temp.c_str(), SFM_WRITE, &info);
    if (!f) {
        error = sf_strerror(nullptr);
        return false;
    }
    // The loop is set before any samples, so it can go into the header. A count of 0 repeats
    // without end.
    if (loopEnd > loopStart) {
        SF_INSTRUMENT inst{};
        inst.gain = 1;
        inst.basenote = 60;
        inst.velocity_lo = 0;
        inst.velocity_hi = 127;
        inst.key_lo = 0;
        inst.key_hi = 127;
        inst.loop_count = 1;
        inst.loops[0].mode = SF_LOOP_FORWARD;
        inst.loops[0].start = static_cast<unsigned>(loopStart);
        inst.loops[0].end = static_cast<unsigned>(loopEnd);
        inst.loops[0].count = 0;
        sf_command(f, SFC_SET_INSTRUMENT, &inst, sizeof inst);
    }
    // Makes out-of-range floats saturate instead of wrapping in the 16-bit conversion.
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t wrote = sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    const bool ok = wrote == static_cast<sf_count_t>(samples.size());
    // The message has to be fetched before sf_close frees the handle.
    if (!ok)
        error = sf_strerror(f);
    sf_close(f);
    if (!ok) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // Copied first, because the remove below overwrites ec.
        error = ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace curbside::synth
