#pragma once
// The records of a level file (content/levels/<name>.json), read through the designer-field reader so
// that a wrong type or an unknown key is reported with its JSON path. Coordinates in a level file are
// local to the level's `origin`; the game places the levels side by side on one ground.
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "src/foundation/GroundType.h"
#include "src/vehicles/TerrainGroundConfig.h"

namespace curbside {

// Where something stands: either along the driving line (`distance`, `offset` to the right, `turn`
// from the line's heading) or at an explicit `position` with a `heading`. Which form was written is
// taken from the keys present in the file (`hasPosition`).
struct LevelPlacement {
    float distance = 0.0f;  ///< along the driving line from its first point (m)
    float offset = 0.0f;    ///< sideways from the line, positive to the right (m)
    float turn = 0.0f;      ///< yaw added to the line's heading (degrees, positive turns right)
    engine::Vector3 position;  ///< explicit position, local to the level origin (m)
    float heading = 0.0f;      ///< explicit yaw, 0 faces +z (degrees, positive turns right)
    float lift = 0.0f;         ///< raised this far above the ground it stands on (m)

    ENGINE_FIELDS(distance, offset, turn, position, heading, lift)

    bool hasPosition = false;  ///< the file gave `position` (not a designer field: taken from the keys)
};

// One point of the driving line. Width and speed limit default to the road's.
struct LevelWaypointData {
    engine::Vector3 at;       ///< local position; y lifts the road (ramps, decks) (m)
    float width = 0.0f;       ///< road width here, 0 = the road's width (m)
    float speedLimit = 0.0f;  ///< for drivers following the line, 0 = the road's (m/s)
    bool reverse = false;     ///< the stretch toward this point is driven backwards (reverse parking)

    ENGINE_FIELDS(at, width, speedLimit, reverse)
};

// A barrier along a stretch of the line.
struct LevelBarrierData {
    float from = 0.0f;           ///< start along the line (m)
    float to = 0.0f;             ///< end along the line (m)
    std::string side = "both";   ///< "left", "right" or "both"
    float height = 0.9f;         ///< (m)
    float clearance = 0.6f;      ///< gap between the road edge and the barrier (m)

    ENGINE_FIELDS(from, to, side, height, clearance)
};

// The road built along the line.
struct LevelRoadData {
    bool build = true;                  ///< false: the line only guides (parking lots carry the surface)
    float from = 0.0f;                  ///< road starts here along the line (m)
    float to = -1.0f;                   ///< road ends here, negative = the line's end (m)
    float width = 9.0f;                 ///< default width (m)
    float speedLimit = 20.0f;           ///< default speed limit (m/s)
    GroundType surface = GroundType::Asphalt;  ///< what the wheels feel
    std::string material = "materials/level/Asphalt";
    std::string edges = "lines";        ///< "lines", "kerbs" or "none"
    bool centreLine = true;             ///< dashed centre line
    std::vector<LevelBarrierData> barriers;

    ENGINE_FIELDS(build, from, to, width, speedLimit, surface, material, edges, centreLine, barriers)
};

// A flat paved area (parking lot, deck of a car park) with optional walls.
struct LevelLotData {
    engine::Vector3 center;              ///< local centre of the top surface (m)
    engine::Vector2 size{20.0f, 20.0f};  ///< x and z extent (m)
    float thickness = 0.3f;              ///< slab depth below the top (m)
    GroundType surface = GroundType::Asphalt;
    std::string material = "materials/level/Asphalt";
    std::string walls = "nesw";          ///< sides with a wall: n (+z), e (+x), s (-z), w (-x)
    float wallHeight = 1.2f;             ///< (m)
    std::string gapSide;                 ///< side whose wall has an opening ("n", "e", "s", "w")
    float gapCenter = 0.0f;              ///< opening centre from the side's middle, along +x or +z (m)
    float gapWidth = 0.0f;               ///< (m)

    ENGINE_FIELDS(center, size, thickness, surface, material, walls, wallHeight, gapSide, gapCenter, gapWidth)
};

// A painted parking bay; `heading` is the way a car parked nose-first faces.
struct LevelBayData : LevelPlacement {
    engine::Vector2 size{3.0f, 5.5f};  ///< width and length (m)
    bool target = false;               ///< the bay to park in: yellow lines and a tinted floor

    ENGINE_FIELDS_WITH_BASE(LevelPlacement, size, target)
};

// Which body has to stand in a finish bay.
enum class ParkedBody { car, trailer };
ENGINE_ENUM_NAMES(ParkedBody, car, trailer)

// A checkpoint or the finish. Width defaults to the road's there.
struct LevelGateData : LevelPlacement {
    float width = 0.0f;  ///< trigger width across the road, 0 = the road's width (m)
    float depth = 1.5f;  ///< trigger depth along the road (m)
    int bay = -1;        ///< index of a bay to stand in instead (the finish of a parking level)
    bool towing = false;  ///< the finish counts only for the player's car arriving with its trailer hitched
    ParkedBody body = ParkedBody::car;  ///< what must stand in the finish bay (`trailer`: the towed trailer)

    ENGINE_FIELDS_WITH_BASE(LevelPlacement, width, depth, bay, towing, body)
};

// A template placed in the level; with `every` > 0 it repeats from `from` to `to` along the line.
struct LevelPropData : LevelPlacement {
    std::string template_;  ///< "templates/props/Cone", "templates/cars/SportsCoupe", …
    std::string name;       ///< object name, default the template's
    float every = 0.0f;     ///< spacing of a row (m)
    float from = 0.0f;      ///< row start along the line (m)
    float to = 0.0f;        ///< row end along the line (m)

    void Fields(::engine::FieldVisitor& v) {
        LevelPlacement::Fields(v);
        v("template", template_);
        v("name", name);
        v("every", every);
        v("from", from);
        v("to", to);
    }
};

// A height-field terrain under the level (off-road levels). Inside it, everything placed — the
// driving line, gates, props, the spawn — stands on the terrain's surface, `y` and `lift` raising it.
struct LevelTerrainData {
    std::string asset;      ///< "terrains/OffRoad"; empty: the level has no terrain
    engine::Vector3 corner;  ///< local position of the terrain's corner (its x = 0, z = 0 edge) (m)
    GroundType defaultType = GroundType::Asphalt;  ///< surface of a layer without a row in `ground`
    std::vector<TerrainGroundConfig> ground;       ///< painted layer → surface the wheels feel

    ENGINE_FIELDS(asset, corner, defaultType, ground)
};


// One AI opponent of a race level: which car and which driver settings (its skill).
struct LevelOpponentData {
    std::string car;    ///< car template, "templates/cars/SportsCoupe"
    std::string skill;  ///< race driver settings, "ai/RaceAI_Pro"
    std::string name;   ///< shown in the standings, default "<car> <n>"

    ENGINE_FIELDS(car, skill, name)
};

// A race on a looped line: the grid fills the road ahead of the spawn two abreast, the player starts
// at the back, and the finish gate is the start/finish line crossed once per lap.
struct LevelRaceData {
    int laps = 3;
    float gridSpacing = 8.0f;  ///< between grid rows along the line (m)
    float gridOffset = 2.6f;   ///< each column's distance from the line (m)
    std::vector<LevelOpponentData> opponents;

    ENGINE_FIELDS(laps, gridSpacing, gridOffset, opponents)
};

// An AI car of the level beside the player: a drift car lapping the level's line, or a pursuer that
// waits where it stands until it notices the player's car and then chases it.
struct LevelDriverData : LevelPlacement {
    std::string car;       ///< car template, "templates/cars/PoliceCoupe"
    std::string driver;    ///< "drift" or "pursuit"
    std::string settings;  ///< driver settings, "ai/DriftAI_Show"
    std::string name;      ///< object name, default "<car> <n>"

    ENGINE_FIELDS_WITH_BASE(LevelPlacement, car, driver, settings, name)
};

enum class LevelKind { driving, parking, race };
ENGINE_ENUM_NAMES(LevelKind, driving, parking, race)

// A whole level file.
struct LevelData {
    std::string title;                      ///< shown to the player
    LevelKind kind = LevelKind::driving;
    engine::Vector3 origin;                 ///< world position of the level's local origin (m)
    LevelRoadData road;
    std::vector<LevelWaypointData> line;    ///< the driving line, in driving order
    LevelPlacement spawn;
    std::vector<LevelGateData> checkpoints;  ///< exactly three
    LevelGateData finish;
    std::vector<LevelLotData> lots;
    std::vector<LevelBayData> bays;
    std::vector<LevelPropData> props;
    LevelTerrainData terrain;
    bool loop = false;      ///< the line closes: its last point leads back to its first (circuits)
    LevelRaceData race;     ///< kind "race" only
    std::vector<LevelDriverData> drivers;  ///< AI drift cars and pursuers

    ENGINE_FIELDS(title, kind, origin, road, line, spawn, checkpoints, finish, lots, bays, props, terrain, loop,
                  race, drivers)
};

}  // namespace curbside
