#include "src/game/GameScenes.h"

#include <limits>

#include "engine/core/CommandLine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "src/game/GameController.h"

namespace curbside {

void GameScenes::AddFlags(engine::CommandLine& cli) {
    if (!cli.IsRegistered("--scene"))
        cli.AddOption("--scene", "NAME", "start in this scene (default: Game)");
    if (!cli.IsRegistered("--level"))
        cli.AddOption("--level", "N", "play level N (stored as the saved level; 1 … 2147483647)");
}

bool GameScenes::CheckFlags(engine::CommandLine& cli) {
    // The saved level is an int counted from 1: anything else would be wrapped or dropped on storing.
    return cli.RequireInt("--level", 1, std::numeric_limits<int>::max());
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
