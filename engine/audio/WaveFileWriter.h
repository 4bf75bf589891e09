#pragma once
#include <filesystem>
#include <memory>
#include <span>
#include <string>

struct sf_private_tag;

namespace engine {

// Writes interleaved float frames into a 32-bit float wave file as they come. The header is kept up
// to date after every write, so a run that is cut short still leaves a file every player can read.
class WaveFileWriter {
public:
    // Null (with the reason in `error`) when the file cannot be created.
    static std::unique_ptr<WaveFileWriter> Create(const std::filesystem::path& file, int sampleRate, int channels,
                                                  std::string& error);
    ~WaveFileWriter();
    WaveFileWriter(const WaveFileWriter&) = delete;
    WaveFileWriter& operator=(const WaveFileWriter&) = delete;

    // `interleaved` holds whole frames. False once a write failed (the disk filled up, say).
    bool Write(std::span<const float> interleaved);
    long long framesWritten() const { return frames_; }
    int channels() const { return channels_; }
    bool failed() const { return failed_; }

private:
    WaveFileWriter() = default;
    sf_private_tag* file_ = nullptr;
    int channels_ = 2;
    long long frames_ = 0;
    bool failed_ = false;
};

}  // namespace engine
