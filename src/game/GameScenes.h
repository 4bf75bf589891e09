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

    // --scene NAME and --level N.
    static void AddFlags(engine::CommandLine& cli);
    // Range checks of the game's numeric flags after parsing; false with cli.error() set.
    static bool CheckFlags(engine::CommandLine& cli);
    // Lists the game's scenes. Until the menu exists, "Menu" builds the game scene, so every way
    // back to the menu lands in a playable level.
    static void Register();
    // The scene to start in: --scene, else "Game". --level N makes N the saved level first.
    static std::string StartScene(const engine::CommandLine& cli);
};

}  // namespace curbside
