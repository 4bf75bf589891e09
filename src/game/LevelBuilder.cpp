/*
 * Turns a loaded level file into scene objects in two stages. Build makes inactive shells: the
 * spawn point, the gates, and a level group that holds the route and a LevelObjects component
 * carrying the level. BuildContent fills a group with terrain, road, lots, bays and props, then
 * adds the race and the drivers. The route must already be below that same parent by then, because
 * both look up its AIPath there. A car template that fails to load is logged and left out, and the
 * rest of the level is still built.
 */
#include "src/game/LevelBuilder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Terrain.h"
#include "src/ai/AIPath.h"
#include "src/ai/BaseAIConfigAsset.h"
#include "src/ai/DriftAIControl.h"
#include "src/ai/PursuitAIControl.h"
#include "src/ai/RaceAIControl.h"
#include "src/game/LevelDrivers.h"
#include "src/game/RaceController.h"
#include "src/vehicles/CarController.h"
#include "src/foundation/ObjectGroundEntity.h"
#include "src/game/LevelFile.h"
#include "src/game/LevelObjects.h"
#include "src/game/LevelRoute.h"
#include "src/game/Orb_FinishLineCollisionDetection.h"
#include "src/game/RoadMesh.h"
#include "src/vehicles/TerrainGroundEntity.h"

namespace curbside {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr const char* kCheckpointTemplate = "templates/props/Checkpoint";
constexpr const char* kFinishTemplate = "templates/props/Finish";
constexpr const char* kBayFinishTemplate = "templates/props/BayFinish";
// A race's finish gate is the start/finish line: the race counts the laps and ends the level.
constexpr const char* kRaceFinishTemplate = "templates/props/StartFinish";
constexpr float kCarLift = 0.15f;  // cars are set down just above the road (m)
constexpr const char* kLevelDriverSettings = "ai/Autopilot";  // drivers on a level's line
constexpr float kSpawnLift = 0.15f;   // the car is set down just above the road (m)
constexpr float kPaintLift = 0.012f;  // painted lines sit just above the surface (m)
constexpr float kCarHalfWidth = 1.2f;  // a driver keeps this much of the road for its own car (m)

Quaternion Yaw(float degrees) { return Quaternion::Euler(0.0f, degrees, 0.0f); }

// Clears `tag` from an object and everything below it.
void Untag(GameObject* go, const char* tag) {
    if (go->CompareTag(tag))
        go->SetTag("Untagged");
    // Every depth is visited, since a tagged child would still match after the root is cleared;
    // objects with other tags keep them.
    for (int i = 0; i < go->ChildCount(); ++i) Untag(go->ChildObject(i), tag);
}

engine::MaterialPtr LoadMaterial(const std::string& name) { return engine::Assets::Load<engine::Material>(name); }

// The pose is in world space even under a parent. Callers that think in the parent's space, such
// as the bay lines, set a local pose afterwards.
GameObject* Create(const std::string& name, Transform* parent, Vector3 position, Quaternion rotation) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetPositionAndRotation(position, rotation);
    return go;
}

void AddRenderer(GameObject* go, engine::MeshPtr mesh, std::vector<engine::MaterialPtr> materials, bool shadows) {
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterials(std::move(materials));
    renderer->castShadows = shadows;
}

// A box drawn with the shared unit box, scaled; optionally solid (its collider sits on the object,
// the visual on a child, so the collider is not scaled).
GameObject* Box(const std::string& name, Transform* parent, Vector3 position, Quaternion rotation, Vector3 size,
                const std::string& material, bool solid, bool shadows) {
    GameObject* go = Create(name, parent, position, rotation);
    GameObject* visual = go;
    if (solid) {
        go->AddComponent<engine::BoxCollider>()->SetSize(size);
        visual = GameObject::Create("Visual", go->transform());
        visual->transform()->SetLocalPositionAndRotation({}, Quaternion::identity());
    }
    // Without a collider `visual` is the returned object itself, so it carries the scale and
    // anything put below it would be stretched. A solid box returns an unscaled root.
    visual->transform()->SetLocalScale(size);
    AddRenderer(visual, engine::Assets::Load<engine::Mesh>("meshes/Box"), {LoadMaterial(material)}, shadows);
    return go;
}

// Fits a gate template to the road: the trigger spans the width, the posts stand just outside it
// and the banner reaches across.
void FitGate(GameObject* gate, float width, float depth) {
    // Width and depth follow the road, while the trigger's height stays as the template has it.
    if (auto* box = gate->GetComponent<engine::BoxCollider>())
        box->SetSize({width, box->size().y, depth});
    for (int i = 0; i < gate->ChildCount(); ++i) {
        Transform* t = gate->ChildObject(i)->transform();
        const std::string& n = gate->ChildObject(i)->name();
        Vector3 p = t->localPosition();
        if (n == "PostL" || n == "PostR") {
            // The posts are placed by half the width plus 0.6 m: on an 8 m road they stand at x =
            // -4.6 and 4.6. The banner's x scale becomes 9.55, a little more than the 9.2 m
            // between them. Height and depth stay as in the template, and so do children with
            // other names.
            p.x = (n == "PostL" ? -1.0f : 1.0f) * (width * 0.5f + 0.6f);
            t->SetLocalPosition(p);
        } else if (n == "Banner") {
            Vector3 s = t->localScale();
            s.x = width + 1.55f;
            t->SetLocalScale(s);
        }
    }
}

GameObject* Gate(const std::string& templ, const std::string& name, const LevelFile::PlacedGate& at,
                 Transform* parent) {
    auto t = engine::Assets::Load<engine::Template>(templ);
    if (!t)
        return nullptr;  // the asset store has logged why
    GameObject* gate = engine::Instantiate(*t, at.position, Yaw(at.yaw), parent);
    if (!gate)
        return nullptr;
    gate->SetName(name);
    // A gate in a bay is not stretched to the road; for a parked trailer, ConfigureFinish sizes
    // its trigger to the bay instead.
    if (!at.inBay)
        FitGate(gate, at.width, at.depth);
    return gate;
}

// The trailer levels' finish rules; a trailer parked in a bay is watched over the whole bay.
void ConfigureFinish(GameObject& gate, const LevelFile::PlacedGate& at) {
    auto* finish = gate.GetComponent<Orb_FinishLineCollisionDetection>();
    if (!finish)
        return;
    finish->RequireTrailer = at.towing;
    if (at.inBay && at.body == ParkedBody::trailer) {
        finish->ParkTrailer = true;
        finish->BaySize = at.baySize;
        // The bay's y is its length on the ground, so it becomes the trigger's z; the height is
        // kept.
        if (auto* box = gate.GetComponent<engine::BoxCollider>())
            box->SetSize({at.baySize.x, box->size().y, at.baySize.y});
    }
}

void BuildRoad(const LevelFile& level, Transform* parent) {
    const LevelData& d = level.data();
    const LevelLine& line = level.line();
    if (!d.road.build || line.empty())
        return;
    // Both ends are distances along the line, and a negative `to` means its end. On a 100 m line,
    // 20 and -1 give 20 to 100. An end before the start is raised to it, so 90 and 50 give 90 to
    // 90, an empty stretch.
    const float from = std::clamp(d.road.from, 0.0f, line.Length());
    const float to = d.road.to < 0.0f ? line.Length() : std::clamp(d.road.to, from, line.Length());
    // Leaving here also skips the markings, kerbs and barriers, not only the surface.
    if (to - from < 0.5f)
        return;

    GameObject* road = Create("Road", parent, {}, Quaternion::identity());
    engine::MeshPtr surface = RoadMesh::Surface(line, from, to);
    // The collider takes the same vertices and triangles that are drawn, so wheels meet the road
    // where it is seen.
    road->AddComponent<engine::MeshCollider>()->SetMesh(surface->vertices(), surface->triangles());
    road->AddComponent<ObjectGroundEntity>()->GroundType = d.road.surface;
    AddRenderer(road, surface, {LoadMaterial(d.road.material)}, false);

    // Edge lines and the centre line share one mesh, so the object is made when either is wanted.
    // Kerbs and edge lines exclude each other because `edges` holds a single choice, but a centre
    // line can go with both.
    const bool edgeLines = d.road.edges == "lines";
    if (edgeLines || d.road.centreLine)
        AddRenderer(Create("RoadMarkings", parent, {}, Quaternion::identity()),
                    RoadMesh::Markings(line, from, to, edgeLines, d.road.centreLine),
                    {LoadMaterial("materials/level/LineWhite")}, false);
    if (d.road.edges == "kerbs")
        AddRenderer(Create("Kerbs", parent, {}, Quaternion::identity()), RoadMesh::Kerbs(line, from, to),
                    {LoadMaterial("materials/level/PaintRed"), LoadMaterial("materials/level/LineWhite")}, false);

    for (std::size_t i = 0; i < d.road.barriers.size(); ++i) {
        const LevelBarrierData& b = d.road.barriers[i];
        for (int side : {-1, 1}) {
            // Side -1 is left and 1 is right. Any value of `side` other than "left" or "right"
            // builds both.
            if ((side < 0 && b.side == "right") || (side > 0 && b.side == "left"))
                continue;
            GameObject* go = Create(fmt::format("Barrier{}{}", i, side < 0 ? 'L' : 'R'), parent, {},
                                    Quaternion::identity());
            // The range is cut to the ends of the line, not to the stretch of road built above, so
            // a barrier can run on where no surface is drawn.
            engine::MeshPtr mesh = RoadMesh::Barrier(line, std::max(b.from, 0.0f), std::min(b.to, line.Length()),
                                                     side, b.height, b.clearance);
            go->AddComponent<engine::MeshCollider>()->SetMesh(mesh->vertices(), mesh->triangles());
            AddRenderer(go, mesh, {LoadMaterial("materials/level/Barrier")}, true);
        }
    }
}

// The terrain: drawn with its painted layers, collided as a height field, and gripping by the layer
// under each wheel. Wired while inactive so the ground entity wakes with its table filled in.
void BuildTerrain(const LevelFile& level, Transform* parent) {
    const auto& data = level.terrain();
    if (!data)
        return;
    GameObject* go = Create("Terrain", parent, level.terrainCorner(), Quaternion::identity());
    go->SetActive(false);
    // The level holds its terrain as const but the component takes a mutable pointer. Both refer
    // to the same data, so a change made through the component would reach the level file's copy
    // as well.
    go->AddComponent<engine::Terrain>()->SetData(std::const_pointer_cast<engine::TerrainData>(data));
    go->AddComponent<engine::TerrainCollider>()->SetHeights(data->resolution(), data->heights(), data->size());
    auto* ground = go->AddComponent<TerrainGroundEntity>();
    ground->DefaultType = level.data().terrain.defaultType;
    ground->GroundConfigs = level.data().terrain.ground;
    go->SetActive(true);
}

void BuildLots(const LevelFile& level, Transform* parent) {
    const LevelData& d = level.data();
    for (std::size_t i = 0; i < d.lots.size(); ++i) {
        const LevelLotData& lot = d.lots[i];
        // The lot's centre marks the upper face, measured from the level's origin, so the slab is
        // centred half its thickness lower: with the top at y = 0 and 0.4 m of thickness, the box
        // sits at y = -0.2.
        const Vector3 top = d.origin + lot.center;
        const std::string name = fmt::format("Lot{}", i);
        // Only a slab whose top is more than half a metre up casts a shadow.
        GameObject* slab = Box(name, parent, top - Vector3{0, lot.thickness * 0.5f, 0}, Quaternion::identity(),
                               {lot.size.x, lot.thickness, lot.size.y}, lot.material, true, top.y > 0.5f);
        slab->AddComponent<ObjectGroundEntity>()->GroundType = lot.surface;

        // Walls stand on the slab's edge, outside the paved area.
        const float hx = lot.size.x * 0.5f, hz = lot.size.y * 0.5f, t = 0.5f, h = lot.wallHeight;
        struct Side {
            char key;
            Vector3 centre;
            bool alongX;
            float length;
        };
        // The north and south walls run past the slab by one wall thickness at each end and so
        // close the corners: a lot of 20 by 30 m gets 21 m walls there and 30 m walls on the east
        // and west.
        const Side sides[] = {{'n', {0, 0, hz + t * 0.5f}, true, lot.size.x + 2 * t},
                              {'s', {0, 0, -hz - t * 0.5f}, true, lot.size.x + 2 * t},
                              {'e', {hx + t * 0.5f, 0, 0}, false, lot.size.y},
                              {'w', {-hx - t * 0.5f, 0, 0}, false, lot.size.y}};
        for (const Side& s : sides) {
            // `walls` is read as a set of letters, so "ns" builds two walls in any order; a height
            // of zero or less builds none.
            if (h <= 0.0f || lot.walls.find(s.key) == std::string::npos)
                continue;
            // A wall with an opening is two walls either side of it.
            std::vector<std::pair<float, float>> pieces{{-s.length * 0.5f, s.length * 0.5f}};
            if (lot.gapSide.size() == 1 && lot.gapSide[0] == s.key && lot.gapWidth > 0.0f) {
                const float g0 = lot.gapCenter - lot.gapWidth * 0.5f, g1 = lot.gapCenter + lot.gapWidth * 0.5f;
                // Pieces are measured from the middle of the wall. A 21 m wall with a 6 m gap
                // centred at 2 is split into -10.5 to -1 and 5 to 10.5.
                pieces = {{-s.length * 0.5f, g0}, {g1, s.length * 0.5f}};
            }
            int piece = 0;
            for (auto [a, b] : pieces) {
                // A gap that reaches the end of the wall leaves a piece of no or negative length,
                // which is dropped here. The piece number only advances for walls that are built.
                if (b - a < 0.1f)
                    continue;
                const float mid = (a + b) * 0.5f;
                const Vector3 c = top + s.centre + (s.alongX ? Vector3{mid, 0, 0} : Vector3{0, 0, mid}) +
                                  Vector3{0, h * 0.5f, 0};
                const Vector3 size = s.alongX ? Vector3{b - a, h, t} : Vector3{t, h, b - a};
                // Subtracting 32 turns the ASCII letter into its capital, so the first north wall
                // of lot 0 is named "Lot0WallN0".
                Box(fmt::format("{}Wall{}{}", name, static_cast<char>(s.key - 32), piece++), parent, c,
                    Quaternion::identity(), size, "materials/level/Concrete", true, true);
            }
        }
        // A raised deck stands on pillars.
        if (top.y > 1.0f) {
            // Pillars stand on world height 0 and end at the slab's underside: a top at 4 m and a
            // thickness of 0.5 m give pillars 3.5 m high, centred at 1.75 m.
            const float ph = top.y - lot.thickness;
            int n = 0;
            for (float fx : {-1.0f, 0.0f, 1.0f})
                for (float fz : {-1.0f, 0.0f, 1.0f}) {
                    // The middle of the three by three grid stays open, which leaves eight
                    // pillars, each centred half a metre in from the edge.
                    if (fx == 0.0f && fz == 0.0f)
                        continue;
                    const Vector3 c{top.x + fx * (hx - 0.5f), ph * 0.5f, top.z + fz * (hz - 0.5f)};
                    Box(fmt::format("{}Pillar{}", name, n++), parent, c, Quaternion::identity(), {0.7f, ph, 0.7f},
                        "materials/level/Concrete", true, true);
                }
        }
    }
}

void BuildBays(const LevelFile& level, Transform* parent) {
    const LevelData& d = level.data();
    for (std::size_t i = 0; i < d.bays.size(); ++i) {
        const LevelBayData& bay = d.bays[i];
        Vector3 p;
        float yaw = 0.0f;
        level.Place(bay, p, yaw);
        // The group carries the bay's place and heading, so everything below it can be laid out as
        // if the bay were unrotated at the origin. The lift keeps the paint from coinciding with
        // the ground.
        GameObject* group = Create(bay.target ? "TargetBay" : fmt::format("Bay{}", i), parent,
                                   p + Vector3{0, kPaintLift, 0}, Yaw(yaw));
        const std::string paint = bay.target ? "materials/level/LineYellow" : "materials/level/LineWhite";
        const float hw = bay.size.x * 0.5f, hl = bay.size.y * 0.5f, w = 0.14f;
        // Box takes a world pose, so each line is made at the origin and then moved within the
        // group, which turns it along with the bay.
        auto line = [&](const char* name, Vector3 at, Vector3 size) {
            GameObject* go = Box(name, group->transform(), {}, Quaternion::identity(), size, paint, false, false);
            go->transform()->SetLocalPositionAndRotation(at, Quaternion::identity());
        };
        line("SideL", {-hw, 0, 0}, {w, 0.02f, bay.size.y});
        line("SideR", {hw, 0, 0}, {w, 0.02f, bay.size.y});
        // Longer than the bay by one line width, so its ends are flush with the outer edges of the
        // side lines. The opposite end, at local -z, stays open unless this is the target bay.
        line("Back", {0, 0, hl}, {bay.size.x + w, 0.02f, w});
        if (bay.target) {
            line("Front", {0, 0, -hl}, {bay.size.x + w, 0.02f, w});
            GameObject* floor = Box("Floor", group->transform(), {}, Quaternion::identity(),
                                    {bay.size.x - 0.3f, 0.01f, bay.size.y - 0.3f}, "materials/level/BayFloor", false,
                                    false);
            // Sunk by 2 mm so the floor's top is 3 mm above the group's height while the lines
            // reach 10 mm; the two surfaces never coincide. Its edges also stop 0.08 m short of
            // the side lines.
            floor->transform()->SetLocalPositionAndRotation({0, -0.002f, 0}, Quaternion::identity());
        }
    }
}

}  // namespace

// `number` only goes into the object names. Without a level nothing is created and the default
// result is returned.
LevelBuilder::Built LevelBuilder::Build(std::shared_ptr<const LevelFile> level, int number, Transform* spawnParent,
                                        Transform* checkpointParent, Transform* levelParent) {
    Built built;
    if (!level)
        return built;
    built.spawnPoint = Create(fmt::format("SpawnPoint{}", number), spawnParent,
                              level->spawnPosition() + Vector3{0, kSpawnLift, 0}, Yaw(level->spawnYaw()));
    built.spawnPoint->SetTag("Respawn");
    built.spawnPoint->SetActive(false);

    // Groups are switched off before anything goes in, so nothing of an unplayed level wakes up.
    built.checkpoints = GameObject::Create(fmt::format("Checkpoints{}", number), checkpointParent);
    built.checkpoints->SetActive(false);
    const auto& gates = level->gates();
    for (std::size_t i = 0; i < gates.size(); ++i) {
        // The last gate is the finish and the others are checkpoints: three gates become
        // "Checkpoint-1", "Checkpoint-2" and "Finish", and a single gate is just a finish. For the
        // finish template a bay takes precedence over the race kind.
        const bool finish = i + 1 == gates.size();
        const std::string templ = !finish                                   ? kCheckpointTemplate
                                  : gates[i].inBay                           ? kBayFinishTemplate
                                  : level->data().kind == LevelKind::race ? kRaceFinishTemplate
                                                                             : kFinishTemplate;
        GameObject* gate =
            Gate(templ, finish ? "Finish" : fmt::format("Checkpoint-{}", i + 1), gates[i], built.checkpoints->transform());
        if (finish && gate)
            ConfigureFinish(*gate, gates[i]);
    }

    built.level = GameObject::Create(fmt::format("Level{}", number), levelParent);
    built.level->SetActive(false);
    // The component receives its level while the group is still switched off, so it does not wake
    // without one.
    built.level->AddComponent<LevelObjects>()->SetLevel(level);
    BuildRoute(*level, built.level->transform());
    return built;
}

GameObject* LevelBuilder::BuildRoute(const LevelFile& level, Transform* parent) {
    const LevelData& d = level.data();
    const LevelLine& line = level.line();
    GameObject* go = GameObject::Create("Route", parent);
    auto* route = go->AddComponent<LevelRoute>();
    // The same waypoints as the AI path drivers follow (the autopilot, opponents), with the level's
    // driver settings for those that bring none.
    auto* path = go->AddComponent<AIPath>();
    route->LoopedPath = d.loop;
    path->LoopedPath = d.loop;
    path->AIConfigAsset = engine::Assets::Load<BaseAIConfigAsset>(kLevelDriverSettings);
    const auto& at = line.pointDistances();
    // Stops at the shorter of the two lists, so a waypoint without a distance on the line is left
    // out.
    for (std::size_t i = 0; i < d.line.size() && i < at.size(); ++i) {
        // Only heading and width come from the line at that distance; the position is the level's
        // own point moved by its origin.
        const LevelLine::Pose pose = line.PoseAt(at[i]);
        GameObject* wp = Create(fmt::format("WP{}", i), go->transform(), d.origin + d.line[i].at, pose.rotation);
        // Room to either side of the waypoint once half a car is taken off: a road 8 m wide leaves
        // 4 - 1.2 = 2.8 m, and one narrower than 2.4 m leaves 0 instead of a negative value.
        const float room = std::max(0.0f, pose.width * 0.5f - kCarHalfWidth);
        // A limit of zero or less on the point means it has none of its own, so the road's
        // applies.
        const float limit = d.line[i].speedLimit > 0.0f ? d.line[i].speedLimit : d.road.speedLimit;
        route->Waypoints.push_back({wp->transform(), room, room, limit, d.line[i].reverse});
        path->Waypoints.push_back({wp->transform(), room, room, limit, d.line[i].reverse});
    }
    return go;
}

// Adds the race to the parent object itself and the opponents' cars below it. The route has to be
// there already for the path lookup to find anything.
void LevelBuilder::BuildRace(const LevelFile& level, Transform* parent) {
    const LevelData& d = level.data();
    auto* race = parent->gameObject()->AddComponent<RaceController>();
    race->Laps = d.race.laps;
    race->Path = parent->gameObject()->GetComponentInChildren<AIPath>(true);
    // Build makes the last gate the finish, which in a race is the start line too, so its distance
    // is the one handed over.
    race->StartLineDistance = level.gates().empty() ? 0.0f : level.gates().back().distance;
    const int n = static_cast<int>(d.race.opponents.size());
    for (int s = 0; s < n; ++s) {
        const LevelOpponentData& o = d.race.opponents[static_cast<std::size_t>(s)];
        engine::DataErrors errors;
        auto templ = engine::Assets::Load<engine::Template>(o.car, errors);
        if (!templ) {
            engine::Log::Error("{}", errors.ToString());
            continue;
        }
        // Two abreast ahead of the player's spawn, the first opponents at the front.
        LevelPlacement slot;
        // Integer division puts two cars in a row. Five opponents get 3, 3, 2, 2 and 1 spacings
        // ahead of the spawn, so at 8 m they start 24, 24, 16, 16 and 8 m in front and none lands
        // on the player. The slot depends on the index alone, so a car that fails to load leaves
        // its place empty.
        slot.distance = d.spawn.distance + d.race.gridSpacing * static_cast<float>(n / 2 + n % 2 - s / 2);
        slot.offset = (s % 2 == 0 ? -1.0f : 1.0f) * d.race.gridOffset;
        Vector3 at;
        float yaw = 0.0f;
        level.Place(slot, at, yaw);
        GameObject* go = engine::Instantiate(*templ, at + Vector3{0, kCarLift, 0}, Yaw(yaw), parent);
        if (!go)
            continue;
        const std::string name = !o.name.empty() ? o.name : fmt::format("{} {}", templ->root().value("name", "Car"), s + 1);
        go->SetName(name);
        auto* car = go->GetComponent<CarController>();
        if (!car)
            continue;
        auto* driver = go->AddComponent<RaceAIControl>();
        driver->AIPath = race->Path;
        driver->AIConfigAsset = engine::Assets::Load<BaseAIConfigAsset>(o.skill);
        // Only the part after the last slash is passed on, "ai/Hard" giving "Hard"; a name without
        // a slash goes through whole.
        const std::size_t slash = o.skill.find_last_of('/');
        race->AddOpponent(car, name, slash == std::string::npos ? o.skill : o.skill.substr(slash + 1));
    }
}

void LevelBuilder::BuildDrivers(const LevelFile& level, Transform* parent) {
    const LevelData& d = level.data();
    // A level without drivers gets no LevelDrivers component at all.
    if (d.drivers.empty())
        return;
    auto* drivers = parent->gameObject()->AddComponent<LevelDrivers>();
    AIPath* path = parent->gameObject()->GetComponentInChildren<AIPath>(true);
    for (std::size_t i = 0; i < d.drivers.size(); ++i) {
        const LevelDriverData& o = d.drivers[i];
        engine::DataErrors errors;
        auto templ = engine::Assets::Load<engine::Template>(o.car, errors);
        if (!templ) {
            engine::Log::Error("{}", errors.ToString());
            continue;
        }
        Vector3 at;
        float yaw = 0.0f;
        level.Place(o, at, yaw);
        GameObject* go = engine::Instantiate(*templ, at + Vector3{0, kCarLift, 0}, Yaw(yaw), parent);
        if (!go)
            continue;
        go->SetName(!o.name.empty() ? o.name : fmt::format("{} {}", templ->root().value("name", "Car"), i + 1));
        // Car templates are tagged as the player's; an AI car must not pass the finish for them.
        Untag(go, "Player");
        auto* car = go->GetComponent<CarController>();
        if (!car)
            continue;
        // Stays null unless the driver is "pursuit"; every other value gives a drift driver. The
        // drift driver gets the level's path, the pursuer does not, and Add is told which one it
        // has by this pointer.
        PursuitAIControl* pursuer = nullptr;
        if (o.driver == "pursuit") {
            pursuer = go->AddComponent<PursuitAIControl>();
            pursuer->AIConfigAsset = engine::Assets::Load<BaseAIConfigAsset>(o.settings);
        } else {
            auto* drift = go->AddComponent<DriftAIControl>();
            drift->AIPath = path;
            drift->AIConfigAsset = engine::Assets::Load<BaseAIConfigAsset>(o.settings);
        }
        drivers->Add(car, pursuer);
    }
}

namespace {
// A prop that no body moves and no script drives: only renderers, lights and colliders.
bool IsStill(const GameObject& go) {
    // A single body anywhere in the prop's tree rules out the whole prop, because merged geometry
    // could not follow it.
    if (!go.GetComponentsInChildren<engine::Rigidbody>(true).empty())
        return false;
    // A behaviour of another kind might move or change the prop while playing, so one is enough to
    // keep it out of the merge.
    for (engine::Behaviour* b : go.GetComponentsInChildren<engine::Behaviour>(true))
        if (!dynamic_cast<engine::Renderer*>(b) && !dynamic_cast<engine::Light*>(b))
            return false;
    return true;
}
}  // namespace

void LevelBuilder::BuildContent(const LevelFile& level, Transform* parent) {
    BuildTerrain(level, parent);
    BuildRoad(level, parent);
    BuildLots(level, parent);
    BuildBays(level, parent);
    std::vector<GameObject*> still;
    for (const LevelFile::PlacedProp& prop : level.props()) {
        // The template is dereferenced directly, so the level must list only props whose template
        // has been loaded. A prop that cannot be instantiated is passed over.
        if (GameObject* go = engine::Instantiate(*prop.templ, prop.position, Yaw(prop.yaw), parent)) {
            go->SetName(prop.name);
            if (IsStill(*go))
                still.push_back(go);
        }
    }
    // Props that never move (trees, barriers, lamp posts) are drawn as a few merged meshes.
    engine::StaticBatcher::Combine(still, parent);
    // Race and driver cars are made after the merge and never enter its list, so they stay
    // separate objects that can move.
    if (level.data().kind == LevelKind::race)
        BuildRace(level, parent);
    BuildDrivers(level, parent);
}

}  // namespace curbside
