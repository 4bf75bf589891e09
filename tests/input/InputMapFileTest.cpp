/*
 * Checks loading of input maps from JSON, both through InputSystem, which logs a failure and falls
 * back to the built-in map, and through InputMap, which hands the reason back in a string. The
 * fixture writes each text to a temporary file, and the tests then press keys to see which
 * bindings are in force. The shipped file is compared field by field with the built-in map, so a
 * change to one needs the same change in the other.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/LogCapture.h"
#include "engine/input/InputSystem.h"

using namespace engine;

namespace {

// The process id in the file name keeps test processes running at the same time off each other's
// file. Each Write replaces the earlier text, and its temporary stream closes at the end of the
// statement, so the text is on disk before the path is returned. TearDown also works for a test
// that wrote nothing, since removing an absent file is not an error.
class InputMapFile : public ::testing::Test {
protected:
    std::string Write(const std::string& text) {
        std::ofstream(path_) << text;
        return path_.string();
    }
    void TearDown() override { std::filesystem::remove(path_); }
    std::filesystem::path path_ =
        std::filesystem::temp_directory_path() / ("curbside-input-" + std::to_string(::getpid()) + ".json");
};

// Tells whether the key triggers NextGear. The release and second frame leave the key up again, so
// the helper can be called repeatedly on one system; without them a second press of the same key
// would count as still held.
bool NextGearOn(InputSystem& in, KeyCode key) {
    in.PressKey(key);
    in.BeginFrame(0.02f);
    bool down = in.GetButtonDown("NextGear");
    in.ReleaseKey(key);
    in.BeginFrame(0.02f);
    return down;
}

}  // namespace

TEST_F(InputMapFile, RebindingFileMovesTheGearKey) {
    std::string file = Write(R"({"axes": [ { "name": "NextGear", "positive": ["G"] } ]})");
    LogCapture log;
    InputSystem in;
    EXPECT_TRUE(in.LoadInputMap(file));
    EXPECT_TRUE(log.errors().empty());
    EXPECT_TRUE(NextGearOn(in, KeyCode::G));
    // The key list in the file replaces the built-in one for this axis instead of adding to it.
    EXPECT_FALSE(NextGearOn(in, KeyCode::LeftShift));
}

TEST_F(InputMapFile, BrokenFileIsReportedWithReasonAndTheBuiltInMapIsUsed) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Reasons give the path to the faulty field with indices from 0, so the second "A" is axes[1].
    // Syntax errors give a byte position instead: the first text is 51 bytes long and ends too
    // early, so the error is at byte 52, one past its end.
    const Case cases[] = {
        {R"({"axes": [ { "name": "NextGear", "positive": ["G"] )", "not valid JSON at byte 52"},
        {R"({"axes": [ { "name": "NextGear", "positive": ["Hyper"] } ]})",
         "axes[0].positive[0]: unknown key \"Hyper\""},
        {R"({"axes": [ { "name": "NextGear", "positive": "G" } ]})",
         "axes[0].positive: expected a list of key names"},
        {R"({"axes": [ { "name": "NextGear", "sensitivity": -1 } ]})",
         "axes[0].sensitivity: must be between 1e-06 and 1000000000"},
        {R"({"axes": [ { "name": "A" }, { "name": "A" } ]})", "axes[1].name: \"A\" is defined twice"},
        {R"({"axes": [ { "name": "NextGear", "positve": ["G"] } ]})", "axes[0].positve: unknown field"},
        {R"({"bindings": []})", "axes: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string file = Write(c.text);
        // A new capture for each case, so that the count of one error below covers this load
        // alone.
        LogCapture log;
        InputSystem in;
        EXPECT_FALSE(in.LoadInputMap(file));
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_EQ(log.errors()[0],
                  fmt::format("Input map \"{}\" not used ({}); using the built-in bindings", file, c.reason));
        // Whole built-in map, never a half-read one.
        EXPECT_TRUE(NextGearOn(in, KeyCode::LeftShift));
        // Three of the broken texts mention G, so a partly applied file would show here. None of
        // them names Steer, which can therefore come only from the built-in map.
        EXPECT_FALSE(NextGearOn(in, KeyCode::G));
        EXPECT_TRUE(in.HasAxis("Steer"));
    }
}

TEST_F(InputMapFile, MissingFileIsReported) {
    LogCapture log;
    InputSystem in;
    EXPECT_FALSE(in.LoadInputMap("/nonexistent/input.json"));
    EXPECT_TRUE(
        log.Contains("Input map \"/nonexistent/input.json\" not used (cannot open the file); using the "
                     "built-in bindings"));
}

// The shipped file is what players edit; it must read cleanly, name every axis and button the game
// asks for, and bind the same controls as the built-in fallback.
TEST(InputMapContent, ShippedFileMatchesTheBuiltInMap) {
    InputMap shipped;
    std::string error;
    ASSERT_TRUE(InputMap::LoadFile(CURBSIDE_SOURCE_DIR "/content/input.json", shipped, error))
        << error;
    const InputMap defaults = InputMap::Defaults();
    for (const char* name : {"Horizontal",
                             "Vertical",
                             "Steer",
                             "Acceleration",
                             "BrakeReverse",
                             "Pitch",
                             "NextGear",
                             "PrevGear",
                             "SwitchLights",
                             "SwitchLeftTurnLights",
                             "SwitchRightTurnLights",
                             "SwitchAlarm",
                             "ConnectTrailer",
                             "ResetCar",
                             "RestoreCar",
                             "ChangeView",
                             "HandBrake",
                             "Boost",
                             "EnterExit",
                             "DpadX",
                             "DpadY",
                             "Mouse X",
                             "Mouse Y"}) {
        EXPECT_NE(shipped.Find(name), nullptr) << name;
    }
    // Must stop the test on a mismatch, because the loop uses one index for both lists. Axes are
    // compared by position, so their order in the file matters too.
    ASSERT_EQ(shipped.axes.size(), defaults.axes.size());
    for (size_t i = 0; i < shipped.axes.size(); ++i) {
        const auto &a = shipped.axes[i], &b = defaults.axes[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.positive, b.positive) << a.name;
        EXPECT_EQ(a.negative, b.negative) << a.name;
        EXPECT_EQ(a.gamepadAxes, b.gamepadAxes) << a.name;
        EXPECT_EQ(a.mouse, b.mouse) << a.name;
        EXPECT_EQ(a.deadZone, b.deadZone) << a.name;
        // Numbers are compared exactly, without a tolerance, so the file has to spell out values
        // that parse to the very same number.
        EXPECT_EQ(a.sensitivity, b.sensitivity) << a.name;
        EXPECT_EQ(a.gravity, b.gravity) << a.name;
        EXPECT_EQ(a.snap, b.snap) << a.name;
        EXPECT_EQ(a.scale, b.scale) << a.name;
    }
    EXPECT_EQ(shipped.tilt.left, defaults.tilt.left);
    EXPECT_EQ(shipped.tilt.right, defaults.tilt.right);
}

// Found by the content fuzzer: a number beyond a double threw out of the parser.
TEST(InputMapParse, ANumberTooLargeForADoubleIsRefusedNotThrown) {
    // The first text is 1e312 and the second holds 1e400, both above the double limit of about
    // 1.8e308. The second is refused as bad JSON, before any range check on deadZone can answer.
    for (const char* text : {"10000e+308", R"({"axes": [{"name": "X", "deadZone": 1e400}]})"}) {
        InputMap map;
        std::string error;
        EXPECT_FALSE(InputMap::Parse(text, map, error)) << text;
        EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;
    }
}
