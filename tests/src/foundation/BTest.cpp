/*
 * Exercises the static accessors of B, which hand out settings loaded through engine::Assets. The
 * content root and the asset store are shared by the whole process, so the fixture resets both
 * before and after each test. Tests that need other files point the root at a temporary directory
 * and clear the store again before they load anything.
 */
#include "src/foundation/B.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/LogCapture.h"
#include "src/foundation/LayerSettings.h"
#include "tests/support/TempDir.h"

namespace curbside {
namespace {

class BTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
    }
    void TearDown() override {
        // Two tests leave the root on a temporary directory and rely on this line to put it back,
        // also when a failed ASSERT ends them early.
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
    }
};

TEST_F(BTest, LoadsTheShippedSettingsOnceAndSharesThem) {
    engine::LogCapture log;
    Settings* settings = B::Settings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(B::Settings(), settings);
    ASSERT_NE(B::GameSettings(), nullptr);
    ASSERT_NE(B::ResourcesSettings(), nullptr);
    EXPECT_EQ(B::GameSettings(), settings->GameSettings.get());
    EXPECT_EQ(B::GameSettings()->EnumMeasurementSystem, MeasurementSystem::KM);
    EXPECT_TRUE(B::ResourcesSettings()->DefaultGroundDetection);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(BTest, ReloadsOnceTheStoreLetTheAssetGo) {
    ASSERT_NE(B::Settings(), nullptr);
    engine::Assets::Clear();
    // The reloaded object may land at the old address, so comparing the two pointers would prove
    // nothing; the test checks its contents instead.
    Settings* reloaded = B::Settings();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded->GameSettings, nullptr);
}

TEST_F(BTest, BuildWithoutSettingsAnswersNull) {
    const auto empty = testsupport::UniqueTempPath("curbside-no-settings");
    std::filesystem::create_directories(empty);
    engine::Assets::SetContentRoot(empty);
    engine::Assets::Clear();
    engine::LogCapture log;
    EXPECT_EQ(B::Settings(), nullptr);
    // Both accessors go through the missing settings object and must pass the null on instead of
    // reading from it.
    EXPECT_EQ(B::GameSettings(), nullptr);
    EXPECT_EQ(B::ResourcesSettings(), nullptr);
    std::filesystem::remove_all(empty);
}

// Layers are written as bare indices and must name one of the 32 physics layers.
TEST_F(BTest, GameSettingsFieldsReadFromFile) {
    const auto dir = testsupport::UniqueTempPath("curbside-game-settings");
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Good.json") << R"({"EnumMeasurementSystem": "Mile", "LayerForAiDetection": 12})";
    std::ofstream(dir / "BadLayer.json") << R"({"LayerForAiDetection": 40})";
    engine::Assets::SetContentRoot(dir);
    engine::Assets::Clear();
    engine::LogCapture log;

    auto good = engine::Assets::Load<GameSettings>("Good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->EnumMeasurementSystem, MeasurementSystem::Mile);
    EXPECT_EQ(static_cast<int>(good->LayerForAiDetection), 12);
    // Good.json names no vehicles: a field left out of the file keeps its empty default and does
    // not stop the load.
    EXPECT_TRUE(good->AvailableVehicles.empty());

    // Index 40 lies outside 0 to 31. The whole asset is refused with a logged error and a null
    // answer; the value is not clamped.
    EXPECT_EQ(engine::Assets::Load<GameSettings>("BadLayer"), nullptr);
    EXPECT_FALSE(log.errors().empty());
    std::filesystem::remove_all(dir);
}

// The designer-only layer masks ship as an asset of their own.
TEST_F(BTest, LayerSettingsAssetLoads) {
    engine::LogCapture log;
    EXPECT_NE(engine::Assets::Load<LayerSettings>("LayerSettings"), nullptr);
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
}  // namespace curbside
