/*
 * Loads the listed level files, builds each one that could be read and passes the results to the
 * game controller. Awake fills levels_ first and builds afterwards, so levels() is populated even
 * when there is no controller to receive anything. LoadLevel registers the loader before it asks
 * the asset store for a level.
 */
#include "src/game/LevelSet.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "src/game/GameController.h"
#include "src/game/LevelBuilder.h"
#include "src/game/LevelFile.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(LevelSet)

void LevelSet::RegisterLoader() {
    engine::Assets::RegisterLoader<LevelFile>(
        [](const std::string& name, engine::DataErrors& errors) { return LevelFile::Load(name, errors); });
}

std::shared_ptr<const LevelFile> LevelSet::LoadLevel(const std::string& name) {
    RegisterLoader();
    return engine::Assets::Load<LevelFile>(name);
}

void LevelSet::Awake() {
    levels_.clear();
    for (const std::string& name : Files) {
        if (auto level = LoadLevel(name))
            levels_.push_back(std::move(level));
        else
            engine::Log::Error("Level \"{}\" is left out: its file has problems (logged above)", name);
    }
    GameController* controller = Controller.get();
    if (!controller) {
        engine::Log::Error("[{0}] LevelSet without a GameController to hand its levels to", gameObject()->name());
        return;
    }
    // Without a dedicated root, the objects are parented to this component's own transform.
    engine::Transform* spawns = SpawnPointsRoot ? SpawnPointsRoot->transform() : transform();
    engine::Transform* gates = CheckpointsRoot ? CheckpointsRoot->transform() : transform();
    // Numbers follow the levels that were read, not Files: if the second of three files fails, the
    // third becomes level 2. Each pass appends to all three lists, which keeps their entries in
    // step.
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        const LevelBuilder::Built built =
            LevelBuilder::Build(levels_[i], static_cast<int>(i) + 1, spawns, gates, transform());
        controller->SpawnPoints.emplace_back(built.spawnPoint);
        controller->Checkpoints.emplace_back(built.checkpoints);
        controller->Levels.emplace_back(built.level);
    }
}

}  // namespace curbside
