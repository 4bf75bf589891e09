#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"

namespace curbside {

class GameController;
class LevelFile;

// The game scene's levels, in playing order, each one file under content/levels/. When the scene
// wakes it reads every file and hands the game controller one spawn point, one gate group and one
// level group per level that could be read; a broken file is reported and left out, so the others
// stay playable.
class LevelSet : public engine::Behaviour {
public:
    std::vector<std::string> Files;                  ///< level names ("levels/01_Meadow"), in order
    engine::Ref<GameController> Controller;          ///< receives SpawnPoints, Checkpoints, Levels
    engine::Ref<engine::GameObject> SpawnPointsRoot;  ///< parent of the spawn points
    engine::Ref<engine::GameObject> CheckpointsRoot;  ///< parent of the gate groups
    ENGINE_FIELDS(Files, Controller, SpawnPointsRoot, CheckpointsRoot)

    void Awake() override;

    // The files that were read, in order (a level's number is its position here, from 1).
    const std::vector<std::shared_ptr<const LevelFile>>& levels() const { return levels_; }

    // Reads one level through the asset store; null after logging one line per problem.
    static std::shared_ptr<const LevelFile> LoadLevel(const std::string& name);
    // Lets the asset store load level files (once at start-up; safe to call again).
    static void RegisterLoader();

private:
    std::vector<std::shared_ptr<const LevelFile>> levels_;
};

}  // namespace curbside
