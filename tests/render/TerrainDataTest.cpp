// Terrain files: the hand-drawn height and paint grids read into heights and blended layer weights,
// the mesh and material built from them, every broken file refused with the line a designer needs,
// and terrain materials drawn by their own pass.
#include "engine/render/TerrainData.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Terrain.h"

using namespace engine;
using nlohmann::json;

namespace {

// 40 × 40 m, a 5 × 5 height grid rising from the west edge (0) to the east (9 = 8 m), painted grass
// on the west half and sand on the east, with a rock block in the north-east corner.
json Small() {
    return json::parse(R"({
      "size": [40, 8, 40],
      "resolution": 9,
      "heights": ["01259", "01259", "01259", "01259", "01259"],
      "layers": [
        { "name": "Grass", "key": "g", "color": [0.3, 0.5, 0.2, 1] },
        { "name": "Sand", "key": "s", "color": [0.8, 0.7, 0.5, 1] },
        { "name": "Rock", "key": "r", "color": [0.5, 0.5, 0.5, 1] }
      ],
      "paint": ["ggsr", "ggss", "ggss", "ggss"],
      "weightResolution": 16,
      "softness": 5
    })");
}

std::shared_ptr<TerrainData> Read(const json& j, DataErrors& errors) {
    return TerrainData::FromJson(j, "content/terrains/Test.json", errors);
}

TEST(TerrainData, GridsBecomeHeightsAndBlendedLayerWeights) {
    DataErrors errors;
    auto t = Read(Small(), errors);
    ASSERT_NE(t, nullptr) << errors.ToString();
    EXPECT_EQ(t->resolution(), 9);
    EXPECT_EQ(t->layerCount(), 3);
    EXPECT_EQ(t->weightResolution(), 16);
    // The west edge is at 0, the east at the full height, and the slope climbs in between.
    EXPECT_NEAR(t->SampleHeight(0, 20), 0.0f, 1e-4f);
    EXPECT_NEAR(t->SampleHeight(40, 20), 8.0f, 1e-4f);
    EXPECT_NEAR(t->SampleHeight(20, 20), 8.0f * 2 / 9, 0.05f);
    EXPECT_GT(t->SampleHeight(30, 5), t->SampleHeight(20, 5));
    EXPECT_NEAR(t->SampleHeight(-10, 20), 0.0f, 1e-4f) << "outside reads the nearest edge";

    // Far from any border a sample is all one layer; at the border the two blend; weights sum to 1.
    EXPECT_NEAR(t->Weight(0, 1, 8), 1.0f, 1e-5f) << "west: grass";
    EXPECT_NEAR(t->Weight(1, 12, 4), 1.0f, 1e-5f) << "east: sand";
    EXPECT_NEAR(t->Weight(2, 15, 15), 1.0f, 1e-5f) << "north-east corner (first row, last column): rock";
    EXPECT_GT(t->Weight(0, 7, 4), 0.2f);
    EXPECT_GT(t->Weight(1, 8, 4), 0.2f);
    for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x)
            EXPECT_NEAR(t->Weight(0, x, z) + t->Weight(1, x, z) + t->Weight(2, x, z), 1.0f, 1e-4f) << x << "," << z;
    EXPECT_EQ(t->Weight(0, 16, 0), 0.0f) << "off the map";
    EXPECT_EQ(t->Weight(3, 0, 0), 0.0f) << "a layer it lacks";

    // Drawn as one mesh over the whole terrain with the layer material.
    ASSERT_NE(t->mesh(), nullptr);
    EXPECT_EQ(t->mesh()->vertexCount(), 81);
    EXPECT_NEAR(t->mesh()->bounds().size.x, 40.0f, 1e-3f);
    EXPECT_NEAR(t->mesh()->bounds().max().y, 8.0f, 1e-3f);
    ASSERT_NE(t->material(), nullptr);
    const TerrainLayersPtr& layers = t->material()->terrainLayers();
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->count, 3);
    ASSERT_NE(layers->splat, nullptr);
    EXPECT_EQ(layers->splat->width(), 16);
    const Color west = layers->splat->GetPixel(1, 8), rock = layers->splat->GetPixel(15, 15);
    EXPECT_GT(west.r, 0.99f);
    EXPECT_LT(west.g, 0.01f);
    EXPECT_GT(rock.b, 0.99f);
}

TEST(TerrainData, BrokenFilesAreRefusedWithTheirPlaceAndReason) {
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        const char* path;
        const char* reason;  // part of the message
    };
    const Case cases[] = {
        {"a short height row", [](json& j) { j["heights"][2] = "0125"; }, "/heights/2", "row 2 has 4 cells"},
        {"a letter among the heights", [](json& j) { j["heights"][1] = "01x59"; }, "/heights/1",
         "'x' in column 2 is not a height"},
        {"one height row", [](json& j) { j["heights"] = json::array({"0"}); }, "/heights", "2 to 257 rows"},
        {"heights of the wrong type", [](json& j) { j["heights"] = 5; }, "/heights", ""},
        {"an unknown paint key", [](json& j) { j["paint"][3] = "ggqs"; }, "/paint/3", "'q' in column 2 is no layer's key"},
        {"a paint grid that is not square", [](json& j) { j["paint"][0] = "ggsrr"; }, "/paint/0", "square"},
        {"two layers on one key", [](json& j) { j["layers"][2]["key"] = "g"; }, "/layers/2/key",
         "already paints layer 0"},
        {"a key of two characters", [](json& j) { j["layers"][0]["key"] = "gr"; }, "/layers/0/key", "one visible"},
        {"five layers", [](json& j) {
             for (const char* k : {"a", "b"}) j["layers"].push_back({{"name", k}, {"key", k}});
         }, "/layers", "1 to 4 layers"},
        {"no layers", [](json& j) { j["layers"] = json::array(); }, "/layers", "1 to 4 layers"},
        {"a flat size", [](json& j) { j["size"] = {40, 0, 40}; }, "/size", "above 0"},
        {"a huge height field", [](json& j) { j["resolution"] = 5000; }, "/resolution", "2 to 257"},
        {"a negative weight map", [](json& j) { j["weightResolution"] = -1; }, "/weightResolution", "2 to 512"},
        {"an unknown key", [](json& j) { j["colour"] = 1; }, "/colour", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json j = Small();
        c.breakIt(j);
        DataErrors errors;
        EXPECT_EQ(Read(j, errors), nullptr);
        ASSERT_FALSE(errors.empty());
        bool found = false;
        for (const DataError& e : errors.errors())
            found |= e.path == c.path && e.reason.find(c.reason) != std::string::npos &&
                     e.file == "content/terrains/Test.json";
        EXPECT_TRUE(found) << errors.ToString();
    }
    DataErrors errors;
    EXPECT_EQ(Read(json::array(), errors), nullptr);
    EXPECT_EQ(errors.errors().at(0).reason, "a terrain file is a JSON object");
}

TEST(TerrainData, TheShippedTerrainLoadsByName) {
    Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
    Assets::Clear();
    TerrainData::Register();
    auto t = Assets::Load<TerrainData>("terrains/OffRoad");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->layerCount(), 4);
    EXPECT_EQ(Assets::Load<TerrainData>("terrains/OffRoad"), t) << "loaded once and shared";
    DataErrors errors;
    EXPECT_EQ(Assets::Load<TerrainData>("terrains/Missing", errors), nullptr);
    EXPECT_FALSE(errors.empty());
    Assets::Clear();
}

// A terrain's material goes to the terrain pass; the null backend still culls it like any renderer.
TEST(TerrainData, TerrainsAreDrawnByTheirOwnPass) {
    Engine engine;
    RenderSystem render{std::make_unique<NullBackend>()};
    Screen::SetSize(1280, 720);
    QualitySettings::SetQualityLevel(2);
    GameObject* cam = GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({20, 30, -20});
    cam->transform()->LookAt({20, 0, 20});
    cam->AddComponent<Camera>();

    DataErrors errors;
    GameObject* g = GameObject::Create("Terrain");
    auto* terrain = g->AddComponent<Terrain>();
    terrain->SetData(Read(Small(), errors));
    auto* renderer = g->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr) << "the terrain shows itself";
    render.Render();
    const RenderFrame& f = render.lastFrame();
    ASSERT_EQ(f.views.size(), 1u);
    ASSERT_EQ(f.views[0].terrain.size(), 1u);
    EXPECT_TRUE(f.views[0].opaque.empty());
    EXPECT_EQ(f.items[f.views[0].terrain[0]].material, terrain->data()->material().get());
    EXPECT_TRUE(renderer->isVisible());
}

}  // namespace
