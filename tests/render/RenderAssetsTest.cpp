/*
 * Loads meshes and materials by content path from a temporary directory. The fixture points Assets
 * at that directory, clears the cache and registers the mesh loader; the tests then write JSON
 * files there and load them by path without the extension. The content root and cache are static,
 * so they are set up again for each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/render/Material.h"
#include "engine/render/MeshAssets.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {
class RenderAssets : public ::testing::Test {
protected:
    std::filesystem::path root = testsupport::UniqueTempPath("curbside_render_assets");
    void SetUp() override {
        std::filesystem::remove_all(root);
        // Writing a file does not create its folder, so both must exist before Write is called.
        std::filesystem::create_directories(root / "meshes");
        std::filesystem::create_directories(root / "materials");
        Assets::SetContentRoot(root);
        // Loaded assets are shared by path, so one cached by an earlier test could otherwise
        // answer for this root.
        Assets::Clear();
        MeshAssets::Register();
    }
    void TearDown() override {
        Assets::Clear();
        std::filesystem::remove_all(root);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next Load.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
};
}  // namespace

TEST_F(RenderAssets, MeshesComeFromGeneratorsByNameOrFile) {
    // No such file is written here: the last part of the path names the generator.
    auto wheel = Assets::Load<Mesh>("meshes/Wheel");
    ASSERT_TRUE(wheel);
    EXPECT_GT(wheel->vertexCount(), 0);
    EXPECT_EQ(Assets::Load<Mesh>("meshes/Wheel"), wheel) << "loaded once and shared";

    Write("meshes/LongWall.json", R"({"generator": "Wall", "params": {"length": 25}})");
    auto wall = Assets::Load<Mesh>("meshes/LongWall");
    ASSERT_TRUE(wall);
    EXPECT_NEAR(wall->bounds().size.x, 25, 1e-4f);

    Write("meshes/Bad.json", R"({"generator": "Wall", "params": {"length": "long"}})");
    DataErrors errors;
    EXPECT_FALSE(Assets::Load<Mesh>("meshes/Bad", errors));
    EXPECT_FALSE(errors.empty());
    EXPECT_FALSE(Assets::Load<Mesh>("meshes/Teapot"));
}

TEST_F(RenderAssets, MaterialFilesFillTheDesignerFields) {
    Write("materials/Headlight.json",
          R"({"color": [0.9, 0.9, 0.8, 1], "emissionColor": [2, 2, 2, 1], "renderMode": "Transparent"})");
    auto m = Assets::Load<Material>("materials/Headlight");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->isTransparent());
    EXPECT_NEAR(m->emissionColor().r, 2, 1e-6f);
    EXPECT_NEAR(m->color().b, 0.8f, 1e-6f);
}
