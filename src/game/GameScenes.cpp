#include "src/game/GameScenes.h"

#include <optional>

#include "engine/core/CommandLine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Log.h"
#include "src/game/GameController.h"
#include "src/player/CarControllerInput.h"

namespace curbside {

void GameScenes::AddFlags(engine::CommandLine& cli) {
    if (!cli.IsRegistered("--scene"))
        cli.AddOption("--scene", "NAME", "start in this scene (default: Game)");
    if (!cli.IsRegistered("--level"))
        cli.AddOption("--level", "N", "play level N (stored as the saved level)");
    if (!cli.IsRegistered("--gearbox"))
        cli.AddOption("--gearbox", "MODE", "manual or automatic: the gearbox of every car you drive (stored)");
}

bool GameScenes::ApplyFlags(const engine::CommandLine& cli) {
    const std::optional<std::string> gearbox = cli.Value("--gearbox");
    if (!gearbox)
        return true;
    if (*gearbox != "manual" && *gearbox != "automatic") {
        engine::Log::Error("--gearbox: expected manual or automatic, got \"{}\"", *gearbox);
        return false;
    }
    engine::PlayerPrefs::SetInt(CarControllerInput::kManualGearboxKey, *gearbox == "manual" ? 1 : 0);
    return true;
}

void GameScenes::Register() {
    engine::SceneLoader::Install();
    engine::SceneManager::AddToBuild("Game", engine::SceneLoader::BuilderFor("Game"));
    engine::SceneManager::AddToBuild("Menu", engine::SceneLoader::BuilderFor("Game"));
}

std::string GameScenes::StartScene(const engine::CommandLine& cli) {
    if (auto level = cli.IntValue("--level", 0); level && *level > 0)
        engine::PlayerPrefs::SetInt(GameController::kCurrentLevelKey, static_cast<int>(*level));
    return cli.ValueOr("--scene", "Game");
}

}  // namespace curbside
