/*
 * Sets up the program's audio system, either the usual one or one whose mix goes into a wave file.
 * For a recording, Install passes the flag's file name to InstallRecorder, which opens the writer,
 * then a loopback backend that feeds it, and finally adds the audio system that takes over the
 * backend.
 */
#include "engine/audio/AudioRecording.h"

#include <memory>

#include "engine/audio/OpenALBackend.h"
#include "engine/audio/WaveFileWriter.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr int kVoices = 64;
}

void AudioRecording::AddFlags(CommandLine& cli) {
    if (!cli.IsRegistered("--record-audio"))
        cli.AddOption("--record-audio", "FILE.wav", "mix what the player hears into a wave file");
}

AudioSystem* AudioRecording::InstallRecorder(Engine& engine, const std::filesystem::path& file, std::string& error,
                                             AudioConfig config) {
    // Checked before the writer is created, so a refused call does not touch the file.
    if (engine.GetSubsystem<AudioSystem>()) {
        error = "the audio system is already running";
        return nullptr;
    }
    std::shared_ptr<WaveFileWriter> writer = WaveFileWriter::Create(file, kSampleRate, 2, error);
    if (!writer)
        return nullptr;
    // The callback captures its own reference to the writer, which keeps it alive after this
    // function returns.
    auto backend = OpenALBackend::OpenLoopback(kVoices, kSampleRate, [writer](std::span<const float> stereo) {
        // Said once: after a failed write (a full disk) the writer takes nothing more.
        if (!writer->failed() && !writer->Write(stereo))
            Log::Error("Recording audio: writing the wave file failed");
    });
    if (!backend) {
        error = "OpenAL Soft's loopback device is not available";
        std::error_code ec;
        // Drop this function's hold on the writer before removing the file, so a failed start
        // leaves no useless recording behind. An error from the removal itself is ignored.
        writer.reset();
        std::filesystem::remove(file, ec);
        return nullptr;
    }
    return &engine.AddSubsystem<AudioSystem>(std::move(backend), config);
}

bool AudioRecording::Install(Engine& engine, const CommandLine& cli, AudioConfig config) {
    const auto file = cli.Value("--record-audio");
    if (!file) {
        AudioSystem::Install(engine, config);
        return true;
    }
    std::string error;
    if (!InstallRecorder(engine, *file, error, config)) {
        Log::Error("Cannot record audio into \"{}\": {}", *file, error);
        return false;
    }
    Log::Info("Recording audio into \"{}\"", *file);
    return true;
}

}  // namespace engine
