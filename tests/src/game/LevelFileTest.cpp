// Level files: the line and the road built along it, and the checks that stop a broken file (each
// broken case with the message a designer sees).
#include "src/game/LevelFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/Terrain.h"
#include "src/game/GameController.h"
#include "src/game/LevelBuilder.h"
#include "src/game/LevelCheck.h"
#include "src/game/LevelRoute.h"
#include "src/game/LevelSet.h"
#include "src/game/RoadMesh.h"
#include "src/vehicles/TerrainGroundEntity.h"
#include "tests/support/HeadlessEngine.h"

namespace curbside {
namespace {

using engine::Vector3;
using nlohmann::json;

// Most levels here are JSON in memory: a test takes a copy of Base, edits it and hands it to Read,
// so a broken case needs no file on disk. The engine is started and stopped around each test, so
// scene objects do not carry over.
class LevelFileTest : public ::testing::Test {
protected:
    void SetUp() override { engine_ = testsupport::StartHeadlessEngine(0.02f); }
    void TearDown() override { testsupport::StopHeadlessEngine(engine_); }

    // A small driving level that passes every check: a straight, a bend, three gates and a finish.
    static json Base() {
        // Positions are relative to the origin, so the point [0, 0, 60] ends up at (100, 0, 60).
        // The straight pieces between the points add up to about 132 m, which leaves the finish at
        // 110 m on the line. The two bays are 3 m apart and just touch. Each call parses a fresh
        // object, so edits in one case cannot reach another.
        return json::parse(R"({
          "kind": "driving",
          "origin": [100, 0, 0],
          "road": { "width": 8 },
          "line": [ { "at": [0, 0, 0] }, { "at": [0, 0, 60] }, { "at": [30, 0, 90] }, { "at": [60, 0, 90] } ],
          "spawn": { "distance": 5 },
          "checkpoints": [ { "distance": 30 }, { "distance": 60 }, { "distance": 90 } ],
          "finish": { "distance": 110 },
          "bays": [ { "position": [20, 0, 10] }, { "position": [23, 0, 10] } ],
          "props": [ { "template": "templates/props/Cone", "distance": 20, "offset": 3 } ]
        })");
    }
    // One entry of a level's AI drivers.
    static json AIDriver(const char* car, const char* driver, const char* settings, float distance = 10.0f) {
        // The default of 10 m lies on Base's line, so a case that leaves it alone fails for its
        // car, driver or settings and not for its distance.
        return {{"car", car}, {"driver", driver}, {"settings", settings}, {"distance", distance}};
    }
    // The two strings are labels, as the content comes from j: the file path is what each reported
    // error carries. The result is null when the level is rejected, with the reasons left in
    // errors.
    static std::shared_ptr<LevelFile> Read(const json& j, engine::DataErrors& errors) {
        return LevelFile::FromJson(j, "levels/Test", "content/levels/Test.json", errors);
    }

    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(LevelFileTest, TheLinePassesThroughItsPointsAndGatesStandAcrossTheRoad) {
    engine::DataErrors errors;
    auto level = Read(Base(), errors);
    ASSERT_NE(level, nullptr) << errors.ToString();
    const LevelLine& line = level->line();
    // Distances along the line at which the file's points lie, one for each point; PoseAt turns
    // them back into positions.
    const auto& at = line.pointDistances();
    ASSERT_EQ(at.size(), 4u);
    // The points of Base with the origin's 100 m added to x.
    const Vector3 points[] = {{100, 0, 0}, {100, 0, 60}, {130, 0, 90}, {160, 0, 90}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT((line.PoseAt(at[i]).position - points[i]).magnitude(), 1e-3f);
    }
    EXPECT_FLOAT_EQ(at.front(), 0.0f);
    // The root of 1800 is the chord of the bend, 30 m in x and 30 m in z, or about 42.4 m. With
    // the straights of 60 m and 30 m the chords total about 132.4 m, and the upper bound allows 3
    // m more for the curve.
    EXPECT_GT(line.Length(), 60.0f + std::sqrt(1800.0f));  // the bend is longer than its chords…
    EXPECT_LT(line.Length(), 60.0f + std::sqrt(1800.0f) + 30.0f + 3.0f);  // …but not by much

    // The curve between two points is the open Catmull–Rom an AI path through the same points gives.
    const float mid = (at[1] + at[2]) * 0.5f;
    // Filled in by Nearest: how far along the line the closest spot is, and how far the given
    // point lies from it.
    float along = 0, gap = 0;
    // The 0.5 is halfway in the spline's parameter, not in metres travelled. The point must
    // therefore lie on the line to within 5 cm, but its distance along may differ from the middle
    // by up to 3 m.
    const Vector3 cr = LevelLine::CatmullRom(points[0], points[1], points[2], points[3], 0.5f);
    line.Nearest(cr, along, gap);
    EXPECT_LT(gap, 0.05f);
    EXPECT_NEAR(along, mid, 3.0f);

    // Gates stand on the line at their distances and face along it; the finish is the last.
    ASSERT_EQ(level->gates().size(), 4u);
    // The three checkpoints in file order, then the finish, which shares the gates list with them.
    const float distances[] = {30, 60, 90, 110};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const LevelFile::PlacedGate& gate = level->gates()[i];
        const LevelLine::Pose pose = line.PoseAt(distances[i]);
        EXPECT_NEAR(gate.distance, distances[i], 1e-3f);
        EXPECT_LT((gate.position - pose.position).magnitude(), 1e-3f);
        // The yaw is turned into a direction before comparing, so angles that differ by a full
        // turn still agree. A dot product above 0.9999 means less than about one degree apart.
        const Vector3 facing = engine::Quaternion::Euler(0, gate.yaw, 0) * Vector3::forward();
        EXPECT_GT(Vector3::Dot(facing, pose.forward), 0.9999f);
        // Base gives its gates no width, so they take the 8 m of the road.
        EXPECT_FLOAT_EQ(gate.width, 8.0f);
    }
    // A yaw of 0 looks along +z and 90 along +x. The finish at 110 m lies after the bend, so its
    // yaw must be close to 90.
    EXPECT_GT(level->gates()[3].yaw, 75.0f) << "the last stretch runs toward +x";
    // A prop beside the line, to its right.
    ASSERT_EQ(level->props().size(), 1u);
    const LevelLine::Pose at20 = line.PoseAt(20);
    // A positive offset goes to the right of the direction of travel. At 20 m the line still runs
    // along +z, so right is +x and the prop stands near (103, 0, 20).
    EXPECT_LT((level->props()[0].position - (at20.position + at20.right * 3.0f)).magnitude(), 1e-3f);
    EXPECT_GT(at20.right.x, 0.99f);
}

// Heights never overshoot the points': a level stretch before a rise stays level (it would dip under
// the ground with the spline's own heights) and the top of a rise is its highest point.
TEST_F(LevelFileTest, HeightsStayBetweenThePointsHeights) {
    // The heights are 0, 0, 0.5, 4 and 4, a rise with a level stretch on either side, which is
    // where a plain spline would dip below 0 or swing above 4. The second list gives a width for
    // each point.
    const LevelLine line({{0, 0, -4}, {0, 0, 40}, {10, 0.5f, 70}, {50, 4, 82}, {80, 4, 95}}, {7, 7, 7, 7, 7});
    const auto& at = line.pointDistances();
    // Looks at the samples between the points too, since an overshoot would appear there and not
    // at the points themselves.
    for (const LevelLine::Sample& s : line.samples()) {
        EXPECT_GE(s.position.y, 0.0f) << s.distance;
        EXPECT_LE(s.position.y, 4.0f) << s.distance;
        // Both ends of the first stretch are at height 0, so it has to be exactly flat, although
        // the rise begins right after it.
        if (s.distance <= at[1]) {
            EXPECT_FLOAT_EQ(s.position.y, 0.0f) << s.distance;
        }
        // The same at the top: from the fourth point to the end the height stays 4.
        if (s.distance >= at[3]) {
            EXPECT_NEAR(s.position.y, 4.0f, 1e-4f) << s.distance;
        }
    }
}

TEST_F(LevelFileTest, TheRoadSurfaceFacesUpAndCoversTheWidthOfTheLine) {
    engine::DataErrors errors;
    auto level = Read(Base(), errors);
    ASSERT_NE(level, nullptr) << errors.ToString();
    const LevelLine& line = level->line();
    // Spans the line from its start to its full length, so the surface is checked through the bend
    // as well.
    engine::MeshPtr road = RoadMesh::Surface(line, 0.0f, line.Length());
    ASSERT_GT(road->vertexCount(), 100);
    // Vertices at road height stand at half the width from the line (the surface's edges and the
    // tops of its skirts); the surface's own face up, the skirts' sideways; the skirts reach down.
    int up = 0, sideways = 0;
    for (int i = 0; i < road->vertexCount(); ++i) {
        const Vector3 v = road->vertices()[i];
        // Base's line lies at height 0 throughout, so a vertex at another height can only be the
        // foot of a skirt. It must hang at least 0.3 m down and is left out of the counts.
        if (std::fabs(v.y) > 1e-4f) {
            EXPECT_LT(v.y, -0.3f) << i;
            continue;
        }
        float along = 0, gap = 0;
        line.Nearest(v, along, gap);
        // Half of the 8 m width. The tolerance covers the bend, where the mesh and the line are
        // both made of short pieces.
        EXPECT_NEAR(gap, 4.0f, 0.15f) << i;
        // An upward normal has y near 1 and a skirt's normal has y near 0. Vertices of the surface
        // and tops of the skirts share their places but not their normals, so both kinds turn up
        // along the edges.
        const float ny = road->normals()[i].y;
        up += ny > 0.99f;
        sideways += std::fabs(ny) < 0.01f;
    }
    EXPECT_GT(up, 100);
    // Each surface vertex on an edge needs one skirt top at its side, so a gap in a skirt would
    // make the two counts differ.
    EXPECT_EQ(up, sideways) << "every surface edge has a skirt below it";
}

// Each broken file, the path it is reported at and what the message says.
TEST_F(LevelFileTest, EveryBrokenCaseIsReportedWithItsPathAndReason) {
    // The edit is applied to a fresh Base. The path is the place in the JSON where the error must
    // be reported, and the reason is a piece of text its message must contain.
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* path;
        const char* reason;
    };
    // The numbers in the messages follow from Base. An offset of 9 m is beyond the 4 m from the
    // line to the road's edge; moving the third checkpoint to 50 m puts it before the second at 60
    // m; a prop at 6 m covers the spawn at 5 m; 400 m and 500 m lie past the end of a line of
    // about 133 m. Changing Base can therefore break several cases at once.
    const Case cases[] = {
        {"a line of one point", [](json& j) { j["line"] = json::array({{{"at", {0, 0, 0}}}}); }, "/line",
         "a driving line needs at least two points (this one has 1)"},
        {"a gate beside the road", [](json& j) { j["checkpoints"][1]["offset"] = 9; }, "/checkpoints/1",
         "the gate stands off the road (9.0 m from the line, the road is 8.0 m wide there)"},
        {"a gate placed off the road",
         [](json& j) { j["checkpoints"][2] = {{"position", {-20, 0, 30}}}; }, "/checkpoints/2", "off the road"},
        {"a gate past the end", [](json& j) { j["finish"]["distance"] = 400; }, "/finish/distance",
         "400.0 m is not on the line"},
        {"gates out of order", [](json& j) { j["checkpoints"][2]["distance"] = 50; }, "/checkpoints/2",
         "the gate at 50.0 m comes before the one ahead of it (60.0 m)"},
        {"two checkpoints", [](json& j) { j["checkpoints"].erase(2); }, "/checkpoints",
         "a level has three checkpoints (this one has 2)"},
        {"a spawn inside a prop",
         [](json& j) { j["props"].push_back({{"template", "templates/props/Crate"}, {"distance", 6}}); }, "/spawn",
         "the spawn point is inside the prop at /props/1 (templates/props/Crate)"},
        {"a spawn off the road", [](json& j) { j["spawn"] = {{"position", {30, 0, 0}}}; }, "/spawn",
         "the spawn point is off the road"},
        {"overlapping bays", [](json& j) { j["bays"][1]["position"] = {21.5, 0, 11}; }, "/bays/1",
         "overlaps bay 0 (/bays/0)"},
        {"an unknown template", [](json& j) { j["props"][0]["template"] = "templates/props/Conee"; },
         "/props/0/template", "unknown template \"templates/props/Conee\""},
        {"a finish in a bay that is not there", [](json& j) { j["finish"] = {{"bay", 5}}; }, "/finish/bay",
         "there is no bay 5 (the level has 2)"},
        {"a misspelt key", [](json& j) { j["spwan"] = json::object(); }, "/spwan", "unknown field"},
        {"a wrong type", [](json& j) { j["road"]["width"] = "wide"; }, "/road/width", "expected a number"},
        {"an unknown edge style", [](json& j) { j["road"]["edges"] = "hedges"; }, "/road/edges",
         "\"hedges\" is not an edge style"},
        {"an AI driver of no known kind",
         [](json& j) { j["drivers"] = {AIDriver("templates/cars/SportsCoupe", "rally", "ai/DriftAI_Show")}; },
         "/drivers/0/driver", "\"rally\" is not a driver (drift, pursuit)"},
        {"an AI car that is not there",
         [](json& j) { j["drivers"] = {AIDriver("templates/cars/Tank", "pursuit", "ai/PursuitAI_Police")}; },
         "/drivers/0/car", "no car template \"templates/cars/Tank\""},
        {"AI settings that are not there",
         [](json& j) { j["drivers"] = {AIDriver("templates/cars/PoliceCoupe", "pursuit", "ai/Nobody")}; },
         "/drivers/0/settings", "no driver settings \"ai/Nobody\""},
        {"an AI car past the end of the line",
         [](json& j) { j["drivers"] = {AIDriver("templates/cars/SportsCoupe", "drift", "ai/DriftAI_Show", 500)}; },
         "/drivers/0/distance", "500.0 m is not on the line"},
        {"a towing finish with no trailer placed", [](json& j) { j["finish"]["towing"] = true; }, "/finish/towing",
         "the finish needs a trailer but the level places none"},
        {"a trailer parked at a finish line", [](json& j) { j["finish"]["body"] = "trailer"; }, "/finish/body",
         "only a bay finish can ask for the trailer"},
        {"an unknown body to park", [](json& j) { j["finish"] = {{"bay", 0}, {"body", "caravan"}}; }, "/finish/body",
         "caravan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied anew for each case, so one edit never hides or causes the error of another.
        json j = Base();
        c.edit(j);
        engine::DataErrors errors;
        EXPECT_EQ(Read(j, errors), nullptr);
        ASSERT_FALSE(errors.empty());
        bool found = false;
        for (const engine::DataError& e : errors.errors()) {
            // Checked for each error, including extra ones an edit may cause besides the expected
            // one.
            EXPECT_EQ(e.file, "content/levels/Test.json");
            // Path and reason have to match on the same error. Others may come before or after it,
            // since one mistake can lead to more than one report.
            found |= e.path == c.path && e.reason.find(c.reason) != std::string::npos;
        }
        EXPECT_TRUE(found) << errors.ToString();
    }
    // Bays that only share a painted line are fine (the base level has two side by side).
    engine::DataErrors errors;
    // The same list goes to the good reads that follow, so a failure message shows whatever any of
    // them added.
    EXPECT_NE(Read(Base(), errors), nullptr) << errors.ToString();
    // A towing finish, or a trailer to park in a bay, with the trailer placed, is fine too.
    json towing = Base();
    // This is the setting rejected above for want of a trailer; the prop added next is what makes
    // it valid.
    towing["finish"]["towing"] = true;
    towing["props"].push_back({{"template", "templates/trailers/BoxTrailer"}, {"distance", 40}});
    auto level = Read(towing, errors);
    ASSERT_NE(level, nullptr) << errors.ToString();
    // The finish is the last gate, so its settings are read from the back of the list.
    EXPECT_TRUE(level->gates().back().towing);
    towing["bays"].push_back({{"position", {60, 0, 95}}});  // past the last checkpoint
    // Replaces the whole finish, which also drops its distance and the towing flag. Bay 2 is the
    // one just added, as bays count from 0.
    towing["finish"] = {{"bay", 2}, {"body", "trailer"}};
    level = Read(towing, errors);
    ASSERT_NE(level, nullptr) << errors.ToString();
    EXPECT_EQ(level->gates().back().body, ParkedBody::trailer);
    EXPECT_TRUE(level->gates().back().inBay);
}

TEST_F(LevelFileTest, ABrokenFileLeavesOnlyItsLevelOutAndTheCheckReportsIt) {
    engine::LogCapture log;
    // The controller and the level set are created in the active scene by hand; no frame is run in
    // this test, so what is checked below comes from activation alone.
    engine::Scene& scene = engine::SceneManager::GetActiveScene();
    engine::GameObject* controllerObject = engine::GameObject::Create("GameController", scene);
    auto* controller = controllerObject->AddComponent<GameController>();
    engine::GameObject* levels = engine::GameObject::Create("Levels", scene);
    // Kept inactive while the files and the controller are assigned, because the levels are loaded
    // when the object becomes active.
    levels->SetActive(false);
    auto* set = levels->AddComponent<LevelSet>();
    // The missing file stands between two good ones, so the test also shows that loading goes on
    // after a failure.
    set->Files = {"levels/01_MeadowRun", "levels/NoSuchLevel", "levels/02_FirstLot"};
    set->Controller = controller;
    levels->SetActive(true);

    // Two of the three files load. The controller's three lists must shrink together, since one
    // index stands for the same level in all of them.
    ASSERT_EQ(set->levels().size(), 2u);
    EXPECT_EQ(controller->Levels.size(), 2u);
    EXPECT_EQ(controller->SpawnPoints.size(), 2u);
    EXPECT_EQ(controller->Checkpoints.size(), 2u);
    auto logged = [&](const std::string& part) {
        for (const auto& line : log.lines())
            if (line.message.find(part) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(logged("content/levels/NoSuchLevel.json")) << "the missing file is named";
    EXPECT_TRUE(logged("Level \"levels/NoSuchLevel\" is left out"));
    // Numbers go to the levels that loaded, not to places in Files: 02_FirstLot is the third entry
    // but becomes Level2.
    EXPECT_EQ(controller->Levels[1]->name(), "Level2");
    // Three checkpoints and the finish, the same four a level's gates list holds.
    EXPECT_EQ(controller->Checkpoints[1]->ChildCount(), 4);
    // Loading leaves a level switched off. This is also why the route below is looked up with
    // true, which includes inactive objects.
    EXPECT_FALSE(controller->Levels[0]->activeSelf());

    // The route carries the file's points with their speed limits and the room beside the line.
    auto* route = controller->Levels[0]->GetComponentInChildren<LevelRoute>(true);
    ASSERT_NE(route, nullptr);
    // One waypoint for each point in the file, in the same order, so the indices below are those
    // of the file's points.
    ASSERT_EQ(route->Waypoints.size(), 8u);
    EXPECT_FALSE(route->LoopedPath);
    EXPECT_FLOAT_EQ(route->Waypoints[1].SpeedLimit, 16.0f);
    EXPECT_FLOAT_EQ(route->Waypoints[7].SpeedLimit, 22.0f) << "the road's limit where the point has none";
    EXPECT_FLOAT_EQ(route->Waypoints[0].OvertakeZoneLeft, 4.5f - 1.2f);
    EXPECT_EQ(route->Waypoints[2].Point->position(), Vector3(12, 0, 100));

    // The check's line for a broken level names its problems; a good one its gates.
    engine::DataErrors errors;
    // Kept empty on purpose, to describe a level without problems.
    engine::DataErrors none;
    errors.Add("/line", "a driving line needs at least two points (this one has 1)");
    // With no level to describe, the text consists of the problems, each as its path followed by
    // its reason.
    EXPECT_EQ(LevelCheck::Describe("levels/X", nullptr, errors),
              "levels/X: BROKEN: /line: a driving line needs at least two points (this one has 1)");
    // These figures are worked out from the level file itself, so a change to the line, gates or
    // props of 01_MeadowRun means this text has to be updated.
    EXPECT_EQ(LevelCheck::Describe("levels/01_MeadowRun", set->levels()[0].get(), none),
              "levels/01_MeadowRun: driving, 276.6 m, checkpoints 64.0 / 144.0 / 220.0 m, finish 270.0 m, 36 props: ok");
}

// A level on a terrain: everything placed stands on the terrain's surface, the terrain is built with
// its collider and ground table, and a wrong terrain block is reported like any other problem.
TEST_F(LevelFileTest, ALevelOnATerrainStandsOnItsSurface) {
    json j = Base();
    // The line is still needed to place things, but no road mesh is made for it; the loop over the
    // children below checks that.
    j["road"]["build"] = false;
    j["terrain"] = json::parse(R"({ "asset": "terrains/OffRoad", "corner": [-20, 0, -20],
                                    "ground": [ { "TextureIndex": 0, "GroundType": "Ground" },
                                                { "TextureIndex": 2, "GroundType": "Sand" } ] })");
    // Raises the prop half a metre above the ground, so its height must be the surface plus 0.5.
    j["props"][0]["lift"] = 0.5;
    engine::DataErrors errors;
    auto level = Read(j, errors);
    ASSERT_NE(level, nullptr) << errors.ToString();
    ASSERT_NE(level->terrain(), nullptr);
    // The corner is relative to the level's origin like other positions: 100 - 20 gives x = 80.
    EXPECT_TRUE(level->terrainCorner() == Vector3(80, 0, -20));
    // SampleHeight counts from the terrain's corner, so the corner at (80, -20) is taken off
    // first: the world point (100, 0) is sampled at (20, 20).
    auto surface = [&](Vector3 p) {
        return level->terrain()->SampleHeight(p.x - 80.0f, p.z + 20.0f);
    };
    EXPECT_NEAR(level->spawnPosition().y, surface(level->spawnPosition()), 1e-4f);
    for (const auto& gate : level->gates()) EXPECT_NEAR(gate.position.y, surface(gate.position), 1e-4f);
    ASSERT_EQ(level->props().size(), 1u);
    EXPECT_NEAR(level->props()[0].position.y, surface(level->props()[0].position) + 0.5f, 1e-4f);
    // The file gives these points a height of 0, so a match with the surface shows that their
    // height was taken from the terrain.
    for (float d : level->line().pointDistances()) {
        const Vector3 p = level->line().PoseAt(d).position;
        EXPECT_NEAR(p.y, surface(p), 1e-3f) << "the line's points stand on the ground, " << d << " m along";
    }
    float height = 0.0f;
    // The terrain begins at x = 80, so x = 79 is one metre outside and gets no height, while x =
    // 81 is inside.
    EXPECT_FALSE(level->TerrainHeight({79, 0, 0}, height)) << "west of the corner";
    EXPECT_TRUE(level->TerrainHeight({81, 0, 0}, height));

    engine::GameObject* parent = engine::GameObject::Create("Level");
    // Makes the scene objects from a level that has already been read and checked; they become
    // children of the given transform.
    LevelBuilder::BuildContent(*level, parent->transform());
    engine::GameObject* terrain = nullptr;
    for (int i = 0; i < parent->ChildCount(); ++i) {
        // The whole list is walked without an early exit, so a road is noticed wherever it stands
        // among the children.
        EXPECT_NE(parent->ChildObject(i)->name(), "Road") << "no road is built";
        if (parent->ChildObject(i)->name() == "Terrain")
            terrain = parent->ChildObject(i);
    }
    ASSERT_NE(terrain, nullptr);
    EXPECT_TRUE(terrain->transform()->position() == Vector3(80, 0, -20));
    ASSERT_NE(terrain->GetComponent<engine::Terrain>(), nullptr);
    // The component must use the very data the level was checked against, or heights in the scene
    // could differ from those used for placing.
    EXPECT_EQ(terrain->GetComponent<engine::Terrain>()->data(), level->terrain());
    auto* collider = terrain->GetComponent<engine::TerrainCollider>();
    ASSERT_NE(collider, nullptr);
    // The collider has to match the terrain's grid, so that cars touch the same surface that is
    // drawn.
    EXPECT_EQ(collider->resolution(), level->terrain()->resolution());
    auto* ground = terrain->GetComponent<TerrainGroundEntity>();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GroundConfigs.size(), 2u);
    // One entry for each cell of a 160 by 160 grid. No frame has run yet, so the table must have
    // been filled during the build.
    EXPECT_EQ(ground->DominateTextures.size(), 160u * 160u) << "cached when the terrain was built";

    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        const char* path;
        const char* reason;
    };
    // Each edit touches the terrain block alone. Four layers are numbered 0 to 3, so a
    // TextureIndex of 4 is the first that does not exist.
    const Case cases[] = {
        {"an unknown terrain", [](json& t) { t["asset"] = "terrains/Nowhere"; }, "/terrain/asset",
         "unknown terrain \"terrains/Nowhere\""},
        {"a name that is no asset name", [](json& t) { t["asset"] = "../secret"; }, "/terrain/asset", "unknown terrain"},
        {"a layer the terrain lacks", [](json& t) { t["ground"][1]["TextureIndex"] = 4; },
         "/terrain/ground/1/TextureIndex", "the terrain has no layer 4 (it has 4)"},
        {"an unknown ground type", [](json& t) { t["ground"][0]["GroundType"] = "Lava"; }, "/terrain/ground/0/GroundType",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the level that passed above, so the change to the terrain block is the only
        // reason left for a rejection.
        json broken = j;
        c.breakIt(broken["terrain"]);
        engine::DataErrors why;
        EXPECT_EQ(Read(broken, why), nullptr);
        bool found = false;
        for (const engine::DataError& e : why.errors())
            found |= e.path == c.path && e.reason.find(c.reason) != std::string::npos;
        EXPECT_TRUE(found) << why.ToString();
    }
}

}  // namespace
}  // namespace curbside
