#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DataError.h"
#include "engine/core/Template.h"
#include "engine/render/TerrainData.h"
#include "src/game/LevelData.h"
#include "src/game/LevelLine.h"
#include "src/game/LevelRules.h"

namespace curbside {

// One level file read, checked and laid out: its records, the driving line in world space, and every
// gate and prop placed. Nothing is built here; LevelBuilder makes scene objects from it. Loaded
// through the asset store ("levels/01_Meadow"), so every scene load after the first reuses it.
class LevelFile {
public:
    struct PlacedProp {
        std::shared_ptr<const engine::Template> templ;
        std::string name;
        engine::Vector3 position;  ///< world, on the ground (m)
        float yaw = 0.0f;          ///< (degrees)
        std::string path;          ///< JSON path of the entry, for messages
    };
    struct PlacedGate {
        engine::Vector3 position;  ///< world, on the ground (m)
        float yaw = 0.0f;          ///< (degrees)
        float width = 0.0f;        ///< (m)
        float depth = 0.0f;        ///< (m)
        float distance = 0.0f;     ///< along the line (m)
        bool inBay = false;
        engine::Vector2 baySize;  ///< width and length of the bay stood in (m), when inBay
        bool towing = false;      ///< counts only with the player's trailer hitched
        ParkedBody body = ParkedBody::car;  ///< what must stand in the bay
    };

    // Reads content/<name>.json and checks it; null with the problems in `errors` when it cannot be
    // played (every problem of the file is listed, not just the first).
    static std::shared_ptr<LevelFile> Load(const std::string& name, engine::DataErrors& errors);
    // The same from JSON already in memory (tests, tools); `file` names it in messages.
    static std::shared_ptr<LevelFile> FromJson(const nlohmann::json& json, const std::string& name,
                                               const std::string& file, engine::DataErrors& errors);

    const std::string& name() const { return name_; }
    const LevelData& data() const { return data_; }
    const LevelLine& line() const { return line_; }
    // The spawn pose (world).
    engine::Vector3 spawnPosition() const { return spawnPosition_; }
    float spawnYaw() const { return spawnYaw_; }
    // Checkpoint-1, -2, -3 and the finish, in that order.
    const std::vector<PlacedGate>& gates() const { return gates_; }
    const std::vector<PlacedProp>& props() const { return props_; }
    // The world rectangle of a bay.
    GroundRect BayRect(const LevelBayData& bay) const;
    // A placement in world space.
    void Place(const LevelPlacement& at, engine::Vector3& position, float& yaw) const;
    // Whether a ground point is on the road, a lot or the terrain; `gap` tells how far from the line it is.
    bool OnDrivableSurface(engine::Vector3 p, float& gap, float& halfWidth) const;

    // The level's terrain (null without one) and its corner in world space.
    const std::shared_ptr<const engine::TerrainData>& terrain() const { return terrain_; }
    engine::Vector3 terrainCorner() const { return terrainCorner_; }
    // Whether a world point lies over the terrain, and if so the height of its surface there (m).
    bool TerrainHeight(engine::Vector3 p, float& height) const;

private:
    void Validate(const nlohmann::json& json, engine::DataErrors& errors);
    void ValidateRace(engine::DataErrors& errors);
    void ValidateDrivers(engine::DataErrors& errors);
    void PlaceGates(engine::DataErrors& errors);
    void PlaceProps(engine::DataErrors& errors);
    void ValidateTrailerFinish(engine::DataErrors& errors);
    void LoadTerrain(engine::DataErrors& errors);

    std::string name_;
    LevelData data_;
    LevelLine line_;
    engine::Vector3 spawnPosition_;
    float spawnYaw_ = 0.0f;
    std::vector<PlacedGate> gates_;
    std::vector<PlacedProp> props_;
    std::shared_ptr<const engine::TerrainData> terrain_;
    engine::Vector3 terrainCorner_;
};

}  // namespace curbside
