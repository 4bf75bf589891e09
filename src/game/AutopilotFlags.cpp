/*
 * Subscribes to the scene-loaded event when the switch is present, so each scene that loads gets
 * its own fresh autopilot object.
 */
#include "src/game/AutopilotFlags.h"

#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "src/game/AutopilotSession.h"

namespace curbside {

void AutopilotFlags::AddFlags(engine::CommandLine& cli) {
    cli.AddSwitch("--autopilot", "an AI driver takes the player's car along the level's path");
}

void AutopilotFlags::Install(const engine::CommandLine& cli, bool headless) {
    if (!cli.Has("--autopilot"))
        return;
    engine::SceneManager::sceneLoaded().Subscribe([headless](engine::Scene&) {
        // New objects go to the active scene, the one just loaded.
        auto* session = engine::GameObject::Create("Autopilot")->AddComponent<AutopilotSession>();
        // The session reads this only in its physics steps and on completion, so setting it after
        // AddComponent is early enough.
        session->QuitWhenDone = headless;
    });
}

}  // namespace curbside
