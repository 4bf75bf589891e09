#include "src/game/GameScenes.h"

#include <limits>
#include <optional>

#include "engine/core/CommandLine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/platform/QualitySettings.h"
#include "src/game/GameController.h"
#include "src/game/QualitySwitch.h"
#include "src/player/CarControllerInput.h"

namespace curbside {

void GameScenes::AddFlags(engine::CommandLine& cli) {
    if (!cli.IsRegistered("--scene"))
        cli.AddOption("--scene", "NAME", "start in this scene (default: Splash)");
    if (!cli.IsRegistered("--level"))
        cli.AddOption("--level", "N", "play level N (stored as the saved level; 1 … 2147483647)");
    if (!cli.IsRegistered("--gearbox"))
        cli.AddOption("--gearbox", "MODE", "manual or automatic: the gearbox of every car you drive (stored)");
}

bool GameScenes::CheckFlags(engine::CommandLine& cli) {
    // The saved level is an int counted from 1: anything else would be wrapped or dropped on storing.
    return cli.RequireInt("--level", 1, std::numeric_limits<int>::max());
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
    engine::SceneLoader::AddToBuild({kSplashScene, kMenuScene, kGameScene});
}

std::string GameScenes::StartScene(const engine::CommandLine& cli) {
    if (auto level = cli.IntValue("--level", 0); level && *level > 0)
        engine::PlayerPrefs::SetInt(GameController::kCurrentLevelKey, static_cast<int>(*level));
    // The quality chosen in the menu holds from the first frame of any scene; a --quality on the
    // command line is a choice too, so the menu's switch starts from it.
    if (cli.Has("--quality"))
        QualitySwitch::SetQualityIndex(engine::QualitySettings::GetQualityLevel());
    else
        engine::QualitySettings::SetQualityLevel(QualitySwitch::QualityIndex());
    if (auto scene = cli.Value("--scene"))
        return *scene;
    return cli.Has("--level") ? kGameScene : kSplashScene;
}

}  // namespace curbside
