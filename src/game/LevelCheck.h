#pragma once
#include <string>

namespace engine {
class CommandLine;
class DataErrors;
}  // namespace engine

namespace curbside {

class LevelFile;

// --level-check: reads every level file under content/levels/ and prints one line per level with
// its kind, length, gate distances and problems; exits 1 when any level is broken.
class LevelCheck {
public:
    LevelCheck() = delete;

    static void AddFlags(engine::CommandLine& cli);
    // The exit code when --level-check was asked for, else -1.
    static int Run(const engine::CommandLine& cli);
    // Checks every file and prints the report; 0 when all levels are fine.
    static int CheckAll();
    // One report line: "levels/01_MeadowRun: driving, 276.6 m, checkpoints 64.0 / 144.0 / 220.0 m,
    // finish 270.0 m: ok", or the problems in place of "ok".
    static std::string Describe(const std::string& name, const LevelFile* level, const engine::DataErrors& errors);
};

}  // namespace curbside
