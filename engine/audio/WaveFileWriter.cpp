/*
 * Streams float samples to disk through libsndfile: Create opens the file and gives the writer
 * sole ownership of the handle, Write appends whole frames, and the destructor closes it.
 */
#include "engine/audio/WaveFileWriter.h"

#include <sndfile.h>

namespace engine {

std::unique_ptr<WaveFileWriter> WaveFileWriter::Create(const std::filesystem::path& file, int sampleRate,
                                                       int channels, std::string& error) {
    if (sampleRate <= 0 || channels <= 0) {
        error = "bad format";
        return nullptr;
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) {
        // A failed open leaves no handle, so the null argument asks libsndfile for its last global
        // error.
        error = sf_strerror(nullptr);
        return nullptr;
    }
    sf_command(f, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    std::unique_ptr<WaveFileWriter> w(new WaveFileWriter());
    w->file_ = f;
    w->channels_ = channels;
    return w;
}

WaveFileWriter::~WaveFileWriter() {
    if (file_)
        sf_close(file_);
}

bool WaveFileWriter::Write(std::span<const float> interleaved) {
    if (failed_ || !file_)
        return false;
    // Integer division drops an incomplete last frame: 5 samples in 2 channels give 2 frames.
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels_));
    if (sf_writef_float(file_, interleaved.data(), frames) != frames) {
        // After one short write, later calls return false without touching the file.
        failed_ = true;
        return false;
    }
    frames_ += frames;
    return true;
}

}  // namespace engine
