/*
 * Checks how key, button and axis state changes from one frame to the next. Input is fed between
 * frames through calls such as PressKey, TapKey or SetGamepadButton, and BeginFrame then turns it
 * into held, pressed and released states, so each check comes after a BeginFrame. The tests then
 * read those states by key code, by the names in the built-in map and through the static facade,
 * which needs a current system. The last tests cover the conversion between key codes and their
 * names.
 */
#include <gtest/gtest.h>

#include "engine/core/LogCapture.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"

using namespace engine;

namespace {
// Expected state after one BeginFrame, in the order held, down, up. In the cases below a press
// frame is both held and down, while a release frame is up and no longer held.
struct Frame {
    bool held, down, up;
};
void ExpectKey(const InputSystem& in, KeyCode k, Frame f, int frame) {
    EXPECT_EQ(in.GetKey(k), f.held) << "frame " << frame;
    EXPECT_EQ(in.GetKeyDown(k), f.down) << "frame " << frame;
    EXPECT_EQ(in.GetKeyUp(k), f.up) << "frame " << frame;
}
}  // namespace

TEST(InputKeys, PressedAndReleasedEachLastExactlyOneFrame) {
    InputSystem in;
    in.PressKey(KeyCode::F3);
    in.BeginFrame(0.02f);
    ExpectKey(in, KeyCode::F3, {true, true, false}, 0);
    in.BeginFrame(0.02f);
    ExpectKey(in, KeyCode::F3, {true, false, false}, 1);
    in.PressKey(KeyCode::F3);  // a repeated "down" while held is not a new press
    in.BeginFrame(0.02f);
    ExpectKey(in, KeyCode::F3, {true, false, false}, 2);
    in.ReleaseKey(KeyCode::F3);
    in.BeginFrame(0.02f);
    ExpectKey(in, KeyCode::F3, {false, false, true}, 3);
    in.BeginFrame(0.02f);
    ExpectKey(in, KeyCode::F3, {false, false, false}, 4);
}

TEST(InputKeys, TapBetweenTwoFramesIsSeenOnceThenReleased) {
    InputSystem in;
    // Press and release both fall before the first frame. The press is shown in frame 0 and the
    // release is put off to frame 1, otherwise a quick tap would be lost.
    in.TapKey(KeyCode::Equals);
    in.BeginFrame(0.02f);
    ExpectKey(in, KeyCode::Equals, {true, true, false}, 0);
    in.BeginFrame(0.02f);
    ExpectKey(in, KeyCode::Equals, {false, false, true}, 1);
    in.BeginFrame(0.02f);
    ExpectKey(in, KeyCode::Equals, {false, false, false}, 2);
}

TEST(InputKeys, NamedButtonsFollowTheirKeysAndGamepadButtons) {
    InputSystem in;  // built-in map: NextGear = Left Shift or gamepad button 5
    in.AddGamepad(1, "pad");
    in.SetGamepadButton(1, 5, true);
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetButtonDown("NextGear"));
    EXPECT_TRUE(in.GetKeyDown(KeyCode::JoystickButton5));
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetButton("NextGear"));
    EXPECT_FALSE(in.GetButtonDown("NextGear"));
    // Unplugging the pad releases what it held.
    in.RemoveGamepad(1);
    // The release shows up as an ordinary button-up edge, in the frame begun after the removal.
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetButtonUp("NextGear"));
    EXPECT_FALSE(in.GetKey(KeyCode::JoystickButton5));
}

TEST(InputKeys, UnknownAxisNameIsReportedOnceAndReadsZero) {
    LogCapture log;
    InputSystem in;
    in.BeginFrame(0.02f);
    EXPECT_EQ(in.GetAxis("Throttle"), 0.0f);
    EXPECT_FALSE(in.GetButtonDown("Throttle"));
    // Two lookups of the same unknown name, one as an axis and one as a button, share a single
    // report.
    EXPECT_EQ(log.Count("Input axis \"Throttle\" is not defined in the input map"), 1);
}

TEST(InputKeys, StaticFacadeReadsTheCurrentSystemAndIsNeutralWithout) {
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    {
        InputSystem in;
        in.MakeCurrent();
        in.PressKey(KeyCode::Space);
        in.SetMousePosition({12, 34});
        in.BeginFrame(0.02f);
        EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
        EXPECT_TRUE(Input::GetButton("HandBrake"));
        EXPECT_EQ(Input::mousePosition(), Vector3(12, 34, 0));
    }
    // The system that was current has just been destroyed at the end of the block, and that must
    // clear the pointer, or the facade would read a dead object.
    EXPECT_EQ(InputSystem::current(), nullptr);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST(InputKeys, KeyNamesParseInTheirEverydaySpellings) {
    struct Case {
        const char* name;
        KeyCode key;
    };
    for (Case c : {Case{"Keypad 8", KeyCode::Keypad8}, Case{"keypad2", KeyCode::Keypad2},
                   Case{"Left Shift", KeyCode::LeftShift}, Case{"right shift", KeyCode::RightShift},
                   Case{"F2", KeyCode::F2}, Case{"f3", KeyCode::F3}, Case{"=", KeyCode::Equals},
                   Case{"-", KeyCode::Minus}, Case{"Space", KeyCode::Space},
                   Case{"Left Alt", KeyCode::LeftAlt}, Case{"escape", KeyCode::Escape}, Case{"n", KeyCode::N},
                   Case{"Up Arrow", KeyCode::UpArrow}, Case{"gamepad button 3", KeyCode::JoystickButton3},
                   Case{"JoystickButton19", KeyCode::JoystickButton19}, Case{"5", KeyCode::Alpha5}}) {
        auto k = ParseKeyCode(c.name);
        ASSERT_TRUE(k.has_value()) << c.name;
        EXPECT_EQ(*k, c.key) << c.name;
    }
    EXPECT_FALSE(ParseKeyCode("Hyper").has_value());
    EXPECT_FALSE(ParseKeyCode("").has_value());
    // Round trip from code to name and back for the values from 1 up; value 0 is left out. An
    // empty result also fails the comparison.
    for (int i = 1; i < kKeyCodeCount; ++i) {
        auto k = static_cast<KeyCode>(i);
        EXPECT_EQ(ParseKeyCode(KeyCodeName(k)), k) << KeyCodeName(k);
    }
}

TEST(InputKeys, KeyFieldsReadByNameInDesignerFiles) {
    // The null pointer carries only the type, to pick the KeyCode overload.
    auto entries = EngineEnumEntries(static_cast<KeyCode*>(nullptr));
    ASSERT_EQ(entries.size(), static_cast<size_t>(kKeyCodeCount));
    for (const auto& e : entries) {
        EXPECT_EQ(KeyCodeName(static_cast<KeyCode>(e.value)), std::string_view(e.name));
    }
}
