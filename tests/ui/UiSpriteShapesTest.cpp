/*
 * Checks the generated sprite shapes twice over. The first test asks SpriteGenerators for textures
 * directly and probes single alpha values; the second goes through files, writing small JSON
 * sprites to a scratch directory and loading them with Assets. Failed loads must return nothing
 * and leave a readable reason in DataErrors.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteGenerators.h"

namespace engine {
namespace {

float AlphaAt(const Sprite& s, int x, int y) { return s.texture->GetPixel(x, y).a; }

TEST(UiSpriteShapes, ShapesLiveInTheAlphaChannel) {
    auto disc = SpriteGenerators::ByName("Disc", {{"size", 64}});
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->texture->width(), 64);
    EXPECT_EQ(AlphaAt(*disc, 32, 32), 1.0f);
    EXPECT_EQ(AlphaAt(*disc, 0, 0), 0.0f) << "corners stay clear";

    // Pixel (32, 3) is about 29 pixels from the middle of the 64-pixel image, close to the outer
    // edge, so it falls in the band.
    auto ring = SpriteGenerators::ByName("Ring", {{"size", 64}, {"thickness", 0.2f}});
    ASSERT_TRUE(ring);
    EXPECT_EQ(AlphaAt(*ring, 32, 32), 0.0f) << "the middle of a ring is open";
    EXPECT_EQ(AlphaAt(*ring, 32, 3), 1.0f) << "the band";
    EXPECT_EQ(ring->texture->GetPixel(32, 3).r, 1.0f) << "white, so an image's colour tints it";

    // The aspect divides the height: 80 wide at aspect 4 gives 80 / 4 = 20 rows.
    auto bar = SpriteGenerators::ByName("RoundedRect", {{"size", 80}, {"aspect", 4}});
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->texture->width(), 80);
    EXPECT_EQ(bar->texture->height(), 20);
    auto frame = SpriteGenerators::ByName("RoundedRect", {{"size", 64}, {"outline", 0.2f}});
    EXPECT_EQ(AlphaAt(*frame, 32, 32), 0.0f) << "an outline leaves the inside open";

    EXPECT_FALSE(SpriteGenerators::ByName("Star", {}));
    // Coverage behaves like a signed distance to the edge: negative is inside, zero is half
    // covered, positive is outside.
    EXPECT_EQ(SpriteGenerators::Coverage(-2.0f), 1.0f);
    EXPECT_EQ(SpriteGenerators::Coverage(0.0f), 0.5f);
    EXPECT_EQ(SpriteGenerators::Coverage(2.0f), 0.0f);
}

TEST(UiSpriteShapes, SpriteFilesNameTheirShapeAndBadOnesSayWhy) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("curbside-sprites-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sprites");
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // the loads below.
    std::ofstream(dir / "sprites" / "Good.json") << R"({"generator": "Ring", "params": {"size": 32}})";
    std::ofstream(dir / "sprites" / "Unknown.json") << R"({"generator": "Star"})";
    std::ofstream(dir / "sprites" / "BadParam.json") << R"({"generator": "Disc", "params": {"size": "big"}})";
    Assets::SetContentRoot(dir);
    Assets::Clear();
    Sprite::RegisterAssetLoader();
    DataErrors errors;
    auto good = Assets::Load<Sprite>("sprites/Good", errors);
    ASSERT_TRUE(good) << errors.ToString();
    EXPECT_EQ(good->texture->width(), 32);
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {{"sprites/Unknown", "unknown sprite generator \"Star\""},
                 {"sprites/BadParam", "expected a number"},
                 {"sprites/Missing", "Missing.png"}};
    // A fresh DataErrors for each case ensures the reason found comes from that load alone.
    for (const Case& c : cases) {
        DataErrors e;
        EXPECT_FALSE(Assets::Load<Sprite>(c.name, e)) << c.name;
        EXPECT_NE(e.ToString().find(c.reason), std::string::npos) << e.ToString();
    }
    Assets::Clear();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
