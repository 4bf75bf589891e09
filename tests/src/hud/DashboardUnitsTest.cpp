// The speed unit chosen in the settings screen reaches the dashboard at once, label and number.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/PlayerPrefs.h"
#include "src/foundation/B.h"
#include "src/foundation/PlayerSettings.h"
#include "src/game/SettingsScreen.h"
#include "tests/src/hud/HudTestRig.h"
#include "tests/support/TempDir.h"

namespace curbside::testing {
namespace {

// Puts a settings screen and a dashboard in one headless engine and checks that a unit switch on
// the first shows up on the second. Neither is handed to the other: the choice travels through
// PlayerSettings, which outlasts a reload because it is stored in the PlayerPrefs data folder.
// SetUp therefore points PlayerPrefs at an empty folder before it reads the units, so a choice
// stored elsewhere cannot leak in.
class DashboardUnitsTest : public HudTest {
protected:
    void SetUp() override {
        dataDir_ = testsupport::UniqueTempPath("curbside-units");
        std::filesystem::remove_all(dataDir_);
        engine::PlayerPrefs::SetDataDirectory(dataDir_);
        PlayerSettings::ReloadUnits();
        HudTest::SetUp();
    }
    void TearDown() override {
        HudTest::TearDown();
        std::filesystem::remove_all(dataDir_);
        // The unit is static state that outlives the fixture, so it is read again once the stored
        // file is gone.
        PlayerSettings::ReloadUnits();
    }
    std::filesystem::path dataDir_;
};

TEST_F(DashboardUnitsTest, TheUnitSwitchChangesTheDashboardsUnitAndSpeed) {
    CarStateUI* ui = MakeDashboard();
    ASSERT_NE(ui, nullptr);
    StillCar s = MakeCar();
    ASSERT_TRUE(ui->Initialize(s.car));
    // 10 m/s is 36 km/h, and 22.37 mph, which the dashboard shows as 22.
    s.car->CurrentSpeed = 10.0f;
    Frames(1);
    EXPECT_EQ(ui->MeasurementUnits->text(), "kmh");
    EXPECT_EQ(ui->CurrentSpeedText->text(), "36");

    engine::DataErrors errors;
    auto t = engine::Template::Load(SettingsScreen::kTemplate, errors);
    ASSERT_TRUE(t) << errors.ToString();
    auto* screen = engine::Instantiate(*t)->GetComponent<SettingsScreen>();
    ASSERT_NE(screen, nullptr);
    screen->Open();
    EXPECT_EQ(screen->UnitsText->text(), "Speed: km/h");
    screen->ToggleUnits();
    EXPECT_EQ(screen->UnitsText->text(), "Speed: mph");
    Frames(1);
    EXPECT_EQ(ui->MeasurementUnits->text(), "mph");
    EXPECT_EQ(ui->CurrentSpeedText->text(), "22") << "the number follows without waiting for its refresh";
    EXPECT_EQ(B::GameSettings()->EnumMeasurementSystem, MeasurementSystem::KM) << "the shipped setting stays";

    PlayerSettings::ReloadUnits();  // as the next start reads it
    EXPECT_EQ(PlayerSettings::Units(), MeasurementSystem::Mile);
    screen->ToggleUnits();
    Frames(1);
    EXPECT_EQ(ui->MeasurementUnits->text(), "kmh");
}

}  // namespace
}  // namespace curbside::testing
