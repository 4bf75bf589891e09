// The player's copy of the input map: it reads back what was written, stands in for the shipped map
// when it is good, and when it is broken the shipped map is used and the broken file is left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/LogCapture.h"
#include "engine/input/InputMap.h"
#include "engine/input/UserInputMap.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Gives each test an empty folder of its own. No user copy exists until a test writes one, while
// the shipped map is the real one from the source tree.
class UserInputMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears leftovers first, so an earlier run that stopped before TearDown can't supply a
        // user copy.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Must stay above user_, whose initializer reads it: members are initialized in the order they
    // are declared.
    std::filesystem::path dir_ = testsupport::UniqueTempPath("curbside-user-map");
    std::filesystem::path shipped_ = CURBSIDE_SOURCE_DIR "/content/input.json";
    std::filesystem::path user_ = dir_ / "input.json";
};

TEST_F(UserInputMapTest, WrittenMapsReadBackEqual) {
    InputMap map = InputMap::Defaults();
    map.axes[0].invert = true;
    map.axes[0].deadZone = 0.25f;
    map.axes[0].gamepadAxes = {GamepadAxis::RightStickX, GamepadAxis::LeftStickX};
    map.tilt.forward = {KeyCode::I};
    InputMap back;
    std::string error;
    ASSERT_TRUE(InputMap::Parse(map.ToJson(), back, error)) << error;
    EXPECT_EQ(back.ToJson(), map.ToJson());
    // Equal text would also result if ToJson left a field out on both sides, so the changed fields
    // are checked one by one.
    EXPECT_TRUE(back.axes[0].invert);
    EXPECT_FLOAT_EQ(back.axes[0].deadZone, 0.25f);
    EXPECT_EQ(back.axes[0].gamepadAxes, map.axes[0].gamepadAxes);
    EXPECT_EQ(back.tilt.forward, std::vector<KeyCode>{KeyCode::I});
    EXPECT_NE(map.ToJson().find("\"deadZone\": 0.05"), std::string::npos) << "short decimals, as a designer writes them";
}

TEST_F(UserInputMapTest, AGoodUserCopyIsUsedAndWithoutOneTheShippedMap) {
    // Starts as the opposite of the expected answer, which shows that Load really sets it.
    bool fromUser = true;
    InputMap shipped = UserInputMap::Load(shipped_, user_, &fromUser);
    EXPECT_FALSE(fromUser);
    // Ties the shipped file to the built-in defaults: a binding changed in one has to be changed
    // in the other.
    EXPECT_EQ(shipped.ToJson(), InputMap::Defaults().ToJson());

    InputMap mine = InputMap::Defaults();
    for (auto& a : mine.axes)
        if (a.name == "NextGear")
            a.positive = {KeyCode::G};
    ASSERT_TRUE(UserInputMap::Save(mine, user_));
    InputMap loaded = UserInputMap::Load(shipped_, user_, &fromUser);
    EXPECT_TRUE(fromUser);
    ASSERT_NE(loaded.Find("NextGear"), nullptr);
    EXPECT_EQ(loaded.Find("NextGear")->positive, std::vector<KeyCode>{KeyCode::G});
    EXPECT_FALSE(std::filesystem::exists(user_.string() + ".tmp"));
}

TEST_F(UserInputMapTest, ABrokenUserCopyFallsBackWithOneLineAndIsNotRewritten) {
    // The cases fail at different depths: text that doesn't parse, valid JSON with a key name that
    // isn't known, and valid JSON without the axes.
    const struct {
        const char* what;
        const char* text;
    } cases[] = {{"not JSON", "{ \"axes\": [ "},
                 {"an unknown key", R"({"axes": [ { "name": "NextGear", "positive": ["Shifty"] } ]})"},
                 {"no axes", R"({"tilt": {}})"}};
    for (const auto& c : cases) {
        { std::ofstream(user_) << c.text; }
        // Made anew for each case, so the count of one error below belongs to this load alone.
        LogCapture log;
        bool fromUser = true;
        InputMap map = UserInputMap::Load(shipped_, user_, &fromUser);
        EXPECT_FALSE(fromUser) << c.what;
        // One bad entry drops the whole user file; its good parts are not merged into the shipped
        // map.
        EXPECT_EQ(map.ToJson(), InputMap::Defaults().ToJson()) << c.what << ": the whole shipped map";
        ASSERT_EQ(log.errors().size(), 1u) << c.what;
        EXPECT_NE(log.errors()[0].find(user_.string()), std::string::npos) << log.errors()[0];
        EXPECT_NE(log.errors()[0].find("shipped bindings"), std::string::npos) << log.errors()[0];
        EXPECT_EQ(Read(user_), c.text) << c.what << ": left for the player to see until new keys are saved";
    }
}

TEST_F(UserInputMapTest, SavingIntoAFolderThatCannotBeMadeFailsWithALine) {
    { std::ofstream(dir_ / "blocker") << "a file, not a folder"; }
    LogCapture log;
    // A regular file sits where the parent folder would have to be, so the folder can't be created
    // whatever rights the test runs with.
    EXPECT_FALSE(UserInputMap::Save(InputMap::Defaults(), dir_ / "blocker" / "input.json"));
    EXPECT_EQ(log.errors().size(), 1u);
}

}  // namespace
