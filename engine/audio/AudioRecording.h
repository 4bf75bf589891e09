#pragma once
#include <filesystem>
#include <string>

#include "engine/audio/AudioSystem.h"

namespace engine {

class CommandLine;
class Engine;

// --record-audio FILE.wav: what the listener hears is mixed by OpenAL Soft's loopback device and
// written into FILE.wav (stereo, 32-bit float, 44.1 kHz) instead of going to the speakers. Every
// frame mixes exactly its own length of sound, so it works headless, and a run with a fixed --dt
// writes the same samples every time.
class AudioRecording {
public:
    static constexpr int kSampleRate = 44100;  ///< Hz of the recording

    static void AddFlags(CommandLine& cli);
    // The program's audio system: the recorder when --record-audio is given, else AudioSystem::Install.
    // False, after one error line, when the file or the loopback device cannot be opened.
    static bool Install(Engine& engine, const CommandLine& cli, AudioConfig config = {});
    // Adds an audio system on a loopback device that writes its mix into `file`. Null, with the
    // reason in `error`, on failure.
    static AudioSystem* InstallRecorder(Engine& engine, const std::filesystem::path& file, std::string& error,
                                        AudioConfig config = {});
};

}  // namespace engine
