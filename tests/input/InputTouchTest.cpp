/*
 * Feeds an InputSystem by hand and checks what a game would read from it. Events go in first,
 * BeginFrame then closes them into a frame, and the checks read the state of that frame, so the
 * order feed, begin, read matters. The tests cover touch phases and ids, the mouse standing in for
 * a finger, tilt from keys or a sensor, and a callback that injects keys by frame number.
 */
#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"

using namespace engine;

namespace {
// Keeps the list order, so comparing with an expected list checks the count and the order of the
// touches as well as their phases.
std::vector<std::pair<int, TouchPhase>> Phases(const InputSystem& in) {
    std::vector<std::pair<int, TouchPhase>> out;
    for (const Touch& t : in.touches()) out.emplace_back(t.fingerId, t.phase);
    return out;
}
using P = std::vector<std::pair<int, TouchPhase>>;
}  // namespace

TEST(InputTouch, PhasesIdsAndDeltasFollowEachFinger) {
    InputSystem in;
    in.TouchDown(1001, {100, 100});
    in.BeginFrame(0.02f);
    EXPECT_EQ(Phases(in), (P{{0, TouchPhase::Began}}));
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vector2(0, 0));

    in.TouchDown(2002, {500, 300});
    // Measured from the last frame's position: 110 - 100 = 10 and 95 - 100 = -5.
    in.TouchMove(1001, {110, 95});
    in.BeginFrame(0.02f);
    EXPECT_EQ(Phases(in), (P{{0, TouchPhase::Moved}, {1, TouchPhase::Began}}));
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vector2(10, -5));
    EXPECT_EQ(in.GetTouch(0).position, Vector2(110, 95));

    in.TouchUp(1001, {110, 95});
    in.BeginFrame(0.02f);
    EXPECT_EQ(Phases(in), (P{{0, TouchPhase::Ended}, {1, TouchPhase::Stationary}}));

    // The lifted finger is gone; a new one takes the free id 0 again.
    in.TouchDown(3003, {1, 1});
    // Finger 2002 holds id 1 but now comes first in the list. GetTouch takes a list position, not
    // a finger id, so GetTouch(0) below reads this finger, with 520 - 500 = 20.
    in.TouchUp(2002, {520, 300}, /*canceled=*/true);
    in.BeginFrame(0.02f);
    EXPECT_EQ(Phases(in), (P{{1, TouchPhase::Canceled}, {0, TouchPhase::Began}}));
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vector2(20, 0));
    in.BeginFrame(0.02f);
    EXPECT_EQ(Phases(in), (P{{0, TouchPhase::Stationary}}));
}

TEST(InputTouch, TapBetweenFramesShowsBeganThenEnded) {
    InputSystem in;
    in.TouchDown(5, {10, 10});
    // Both events arrive before one frame begins. The end is held back a frame, so code that polls
    // once per frame still sees the touch start.
    in.TouchUp(5, {10, 10});
    in.BeginFrame(0.02f);
    EXPECT_EQ(Phases(in), (P{{0, TouchPhase::Began}}));
    in.BeginFrame(0.02f);
    EXPECT_EQ(Phases(in), (P{{0, TouchPhase::Ended}}));
    in.BeginFrame(0.02f);
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputTouch, MouseActsAsOneFingerInMobileMode) {
    InputSystem in;
    in.SetMouseEmulatesTouch(true);
    in.SetMousePosition({50, 60});
    in.BeginFrame(0.02f);
    EXPECT_EQ(in.touchCount(), 0);  // hovering is not touching
    in.SetMouseButton(0, true);
    in.BeginFrame(0.02f);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(in.GetMouseButton(0));
    in.SetMousePosition({70, 60});
    in.BeginFrame(0.02f);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vector2(20, 0));
    in.SetMouseButton(0, false);
    in.BeginFrame(0.02f);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    in.SetMouseButton(1, true);  // only the left button touches
    in.BeginFrame(0.02f);
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputTilt, KeysTiltTheDesktopAndASensorTakesOver) {
    InputSystem in;  // built-in tilt: right = Keypad6, 60 degrees at 180 degrees/s
    EXPECT_TRUE(in.hasAccelerometer());
    in.BeginFrame(0.02f);
    EXPECT_EQ(in.acceleration(), Vector3(0, 0, -1));
    in.PressKey(KeyCode::Keypad6);
    for (int i = 0; i < 10; ++i) in.BeginFrame(0.02f);  // 0.2 s: 36 degrees
    EXPECT_NEAR(in.acceleration().x, std::sin(36.0f * Mathf::Deg2Rad), 1e-4f);
    // Twenty frames at 3.6 degrees would make 72, so the cap is what is measured here.
    for (int i = 0; i < 10; ++i) in.BeginFrame(0.02f);  // capped at 60
    EXPECT_NEAR(in.acceleration().x, std::sin(60.0f * Mathf::Deg2Rad), 1e-4f);
    // Keypad6 is still held, yet the reading replaces the key tilt instead of adding to it.
    in.SetAccelerometerReading({0.5f, 0, -0.8f});
    in.BeginFrame(0.02f);
    EXPECT_EQ(in.acceleration(), Vector3(0.5f, 0, -0.8f));
}

TEST(InputInjection, FrameInjectorDrivesEachFrame) {
    InputSystem in;
    in.SetFrameInjector([](InputSystem& s, std::int64_t frame) {
        // Frames count from 0, so the press lands in the third BeginFrame and sets resets[2]. R
        // stays down in frame 3, which must not report a second press.
        if (frame == 2)
            s.PressKey(KeyCode::R);
        if (frame == 4)
            s.ReleaseKey(KeyCode::R);
    });
    std::vector<bool> resets;
    for (int f = 0; f < 6; ++f) {
        in.BeginFrame(0.02f);
        resets.push_back(in.GetButtonDown("ResetCar"));
    }
    EXPECT_EQ(resets, (std::vector<bool>{false, false, true, false, false, false}));
    // The release came in frame 4 and the loop ended on frame 5, so its one-frame signal has
    // passed.
    EXPECT_TRUE(in.GetButtonUp("ResetCar") == false);
}
