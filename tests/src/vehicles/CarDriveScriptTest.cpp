/*
 * Checks scripted driving from JSON text to a recorded run. Parsing is tested alone first: a good
 * script yields timed keys, and a bad one yields an empty result plus an error text naming the
 * offending field. The playback test then hands a parsed script to a control component, makes that
 * the car's control source, and steps the simulation while a telemetry component writes a CSV.
 * Parsing must succeed before the script is handed over, and the car must be destroyed before the
 * CSV is read back.
 */
#include "src/vehicles/CarDriveScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "src/vehicles/CarScriptedControl.h"
#include "src/vehicles/CarTelemetry.h"
#include "tests/src/vehicles/CarTestRig.h"
#include "tests/support/TempDir.h"

namespace curbside {
namespace {

TEST(CarDriveScriptTest, ReadsValuesAndCommandsOnATimeline) {
    std::string error;
    auto s = CarDriveScript::Parse(R"({"keys": [{"t": 0, "Acceleration": 1},
        {"t": 8, "Acceleration": 0, "BrakeReverse": 1}, {"t": 9, "command": "NextGear"},
        {"t": 9.5, "Horizontal": -0.5, "Pitch": 0.25, "HandBrake": true, "Boost": 1}]})",
                                   error);
    // Stops the test here on failure, since the lines below dereference the result.
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->keys().size(), 4u);
    EXPECT_EQ(*s->keys()[0].Acceleration, 1.0f);
    // A field the key leaves out stays empty rather than becoming 0, so a key can change one input
    // and leave the others alone.
    EXPECT_FALSE(s->keys()[0].BrakeReverse);
    EXPECT_EQ(s->keys()[2].command, "NextGear");
    EXPECT_EQ(*s->keys()[3].Horizontal, -0.5f);
    EXPECT_TRUE(*s->keys()[3].HandBrake);
    // The script gives Boost as the number 1, which reads as true; the cases below show that 2 is
    // refused for a switch.
    EXPECT_TRUE(*s->keys()[3].Boost);
    EXPECT_FLOAT_EQ(s->duration(), 9.5f);
}

TEST(CarDriveScriptTest, MalformedScriptsAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each reason is only a fragment to be found in the message, so range cases such as "1.5 is
    // outside 0" stop before the upper limit.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[]", "expected an object"},
        {R"({"keys": 3})", "keys: expected an array"},
        {R"({"keys": [], "speed": 2})", "speed: unknown field"},
        {R"({"keys": [{"Acceleration": 1}]})", "keys[0]: a key needs a time"},
        {R"({"keys": [{"t": 0, "Acceleration": 1.5}]})", "keys[0].Acceleration: 1.5 is outside 0"},
        {R"({"keys": [{"t": 0, "Horizontal": -2}]})", "keys[0].Horizontal: -2 is outside -1"},
        {R"({"keys": [{"t": 0, "Acceleration": "full"}]})", "keys[0].Acceleration: expected a number"},
        {R"({"keys": [{"t": 0, "HandBrake": 2}]})", "keys[0].HandBrake: expected true or false"},
        {R"({"keys": [{"t": 0, "Throttle": 1}]})", "keys[0].Throttle: unknown field"},
        {R"({"keys": [{"t": 0, "command": "Explode"}]})", "keys[0].command: unknown command \"Explode\""},
        {R"({"keys": [{"t": 2}, {"t": 1}]})", "keys[1].t: 1 comes before the previous key's 2"},
        {R"({"keys": [{"t": -1}]})", "keys[0].t: -1 is outside 0"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(CarDriveScript::Parse(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " gave: " << error;
    }
    std::string error;
    EXPECT_FALSE(CarDriveScript::Load("/nonexistent/drive.json", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

class CarScriptedDriveTest : public testing::CarTest {};

TEST_F(CarScriptedDriveTest, ValuesHoldUntilChangedCommandsFireOnceAndTelemetryRecordsEachStep) {
    testing::RigOptions o;
    o.airborne = true;
    // With the manual box, only the script's NextGear commands can move the car out of neutral.
    o.automatic = false;
    o.withControl = false;
    testing::RigCar r = BuildCar(o);
    std::string error;
    // The two shifts are 0.4 s apart because NextGear is ignored while a shift runs, and a shift
    // takes about 0.3 s.
    auto script = CarDriveScript::Parse(R"({"keys": [{"t": 0, "Acceleration": 1, "Horizontal": 0.5},
        {"t": 0.1, "command": "NextGear"}, {"t": 0.2, "Acceleration": 0}, {"t": 0.5, "command": "NextGear"}]})",
                                        error);
    ASSERT_TRUE(script) << error;
    auto* driver = r.root->AddComponent<CarScriptedControl>();
    driver->SetScript(*script);
    r.car->CarControl = driver;
    const std::filesystem::path csv = testsupport::UniqueTempPath("car_drive_telemetry_test.csv");
    auto* telemetry = r.root->AddComponent<CarTelemetry>();
    ASSERT_TRUE(telemetry->Open(csv, error)) << error;

    // Three steps of 0.02 s reach about 0.06 s, still short of the first command at 0.1 s.
    Frames(3);
    EXPECT_FLOAT_EQ(driver->Acceleration(), 1.0f);
    EXPECT_FLOAT_EQ(driver->Horizontal(), 0.5f);
    EXPECT_EQ(r.car->CurrentGear(), 0);
    Frames(8);  // t = 0.22: the first shift happened, the pedal is released, steering still held
    EXPECT_EQ(r.car->CurrentGear(), 1);
    EXPECT_FLOAT_EQ(driver->Acceleration(), 0.0f);
    EXPECT_FLOAT_EQ(driver->Horizontal(), 0.5f);
    Frames(40);
    EXPECT_EQ(r.car->CurrentGear(), 2);  // each command once
    EXPECT_TRUE(driver->finished());
    // One row per step: 3 + 8 + 40 = 51.
    EXPECT_EQ(telemetry->rows(), 51);

    engine::DestroyImmediate(r.root);  // closes the file
    std::ifstream in(csv);
    std::string header, row;
    std::getline(in, header);
    EXPECT_EQ(header, CarTelemetry::kHeader);
    int rows = 0, columns = 0;
    while (std::getline(in, row)) {
        ++rows;
        // Columns are commas plus one; each pass overwrites the count, so the check below sees the
        // last row's.
        columns = static_cast<int>(std::count(row.begin(), row.end(), ',')) + 1;
    }
    EXPECT_EQ(rows, 51);
    EXPECT_EQ(columns, 20);
    std::filesystem::remove(csv);
}

TEST_F(CarScriptedDriveTest, TelemetryRefusesAPathItCannotWrite) {
    testing::RigCar r = BuildCar();
    std::string error;
    EXPECT_FALSE(r.root->AddComponent<CarTelemetry>()->Open("/nonexistent-dir/run.csv", error));
    EXPECT_NE(error.find("/nonexistent-dir/run.csv"), std::string::npos);
}

}  // namespace
}  // namespace curbside
