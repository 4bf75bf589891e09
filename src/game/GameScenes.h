#pragma once
#include <string>

namespace engine {
class CommandLine;
}

namespace curbside {

// The build's scene list and the scene the game starts in.
class GameScenes {
public:
    GameScenes() = delete;

    // --scene NAME, --level N and --gearbox MODE.
    static void AddFlags(engine::CommandLine& cli);
    // Stores --gearbox as the player's setting; false (with one error line) for an unknown mode.
    static bool ApplyFlags(const engine::CommandLine& cli);
    // Lists the game's scenes. Until the menu exists, "Menu" builds the game scene, so every way
    // back to the menu lands in a playable level.
    static void Register();
    // The scene to start in: --scene, else "Game". --level N makes N the saved level first.
    static std::string StartScene(const engine::CommandLine& cli);
};

}  // namespace curbside
