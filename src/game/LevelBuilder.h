#pragma once
#include <memory>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace curbside {

class LevelFile;

// Makes scene objects from a checked level file.
class LevelBuilder {
public:
    LevelBuilder() = delete;

    struct Built {
        engine::GameObject* spawnPoint = nullptr;   ///< "SpawnPoint<n>", tagged "Respawn"
        engine::GameObject* checkpoints = nullptr;  ///< "Checkpoints<n>": Checkpoint-1..3 and Finish
        engine::GameObject* level = nullptr;        ///< "Level<n>": route now, the rest when first shown
    };

    // The spawn point, the gate group and the level group of level `number` (counted from 1), each
    // under its parent and inactive, as the game controller expects to find them.
    static Built Build(std::shared_ptr<const LevelFile> level, int number, engine::Transform* spawnParent,
                       engine::Transform* checkpointParent, engine::Transform* levelParent);
    // The route's waypoint objects and its LevelRoute, under `parent`.
    static engine::GameObject* BuildRoute(const LevelFile& level, engine::Transform* parent);
    // Road, markings, kerbs, barriers, lots, bays and props, under `parent`.
    static void BuildContent(const LevelFile& level, engine::Transform* parent);
    // A race level's opponents on the grid, each with its race driver, and the race controller.
    static void BuildRace(const LevelFile& level, engine::Transform* parent);
    // A level's AI drift cars (on its line) and pursuers (waiting for the player's car).
    static void BuildDrivers(const LevelFile& level, engine::Transform* parent);
};

}  // namespace curbside
