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
    // Range checks of the game's numeric flags after parsing; false with cli.error() set.
    static bool CheckFlags(engine::CommandLine& cli);
    // Stores --gearbox as the player's setting; false (with one error line) for an unknown mode.
    static bool ApplyFlags(const engine::CommandLine& cli);
    // Lists the game's scenes in build order: "Splash", "Menu", "Game".
    static void Register();
    // The scene to start in: --scene, else "Game" when --level asks for a level, else "Splash".
    // --level N makes N the saved level first. --quality is remembered as the saved quality;
    // without it the saved quality, when there is one, is put in force.
    static std::string StartScene(const engine::CommandLine& cli);

    static constexpr const char* kSplashScene = "Splash";
    static constexpr const char* kMenuScene = "Menu";
    static constexpr const char* kGameScene = "Game";
};

}  // namespace curbside
