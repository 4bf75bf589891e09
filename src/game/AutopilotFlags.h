#pragma once

namespace engine {
class CommandLine;
}  // namespace engine

namespace curbside {

// --autopilot: every scene loaded from then on gets an AutopilotSession, which hands the player's car
// to a race driver on the level's path. Headless, the run ends when the level is completed (status
// 0) or not within the time limit (status 1).
class AutopilotFlags {
public:
    AutopilotFlags() = delete;

    static void AddFlags(engine::CommandLine& cli);
    // Called once the engine exists (it starts with a fresh scene registry).
    static void Install(const engine::CommandLine& cli, bool headless);
};

}  // namespace curbside
