#include <gtest/gtest.h>

#include "engine/input/InputAxisHandle.h"
#include "engine/input/InputSystem.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;

InputMap OneAxis(float sensitivity, float gravity, bool snap) {
    InputAxisConfig a;
    a.name = "Steer";
    a.negative = {KeyCode::LeftArrow};
    a.positive = {KeyCode::RightArrow};
    a.gamepadAxes = {GamepadAxis::LeftStickX};
    a.deadZone = 0.2f;
    a.sensitivity = sensitivity;
    a.gravity = gravity;
    a.snap = snap;
    InputMap m;
    m.axes.push_back(a);
    return m;
}

// Runs frames until the axis reaches `target` (within 1e-5) and returns how many it took.
int FramesUntil(InputSystem& in, float target, int limit = 1000) {
    for (int n = 1; n <= limit; ++n) {
        in.BeginFrame(kDt);
        if (std::fabs(in.GetAxis("Steer") - target) < 1e-5f)
            return n;
    }
    return -1;
}

}  // namespace

TEST(InputAxis, HeldKeyRampsToOneInOneOverSensitivityAndFallsBackWithGravity) {
    struct Case {
        float sensitivity, gravity;
        int framesUp, framesDown;
    };
    // 1 / sensitivity seconds up, 1 / gravity seconds down, at 50 frames per second.
    for (Case c : {Case{5, 2, 10, 25}, Case{2.5f, 10, 20, 5}, Case{50, 1, 1, 50}}) {
        SCOPED_TRACE(c.sensitivity);
        InputSystem in;
        in.SetInputMap(OneAxis(c.sensitivity, c.gravity, false));
        in.PressKey(KeyCode::RightArrow);
        EXPECT_EQ(FramesUntil(in, 1.0f), c.framesUp);
        EXPECT_FLOAT_EQ(in.GetAxisRaw("Steer"), 1.0f);
        in.ReleaseKey(KeyCode::RightArrow);
        in.BeginFrame(kDt);
        EXPECT_NEAR(in.GetAxis("Steer"), 1.0f - c.gravity * kDt, 1e-5f);
        EXPECT_FLOAT_EQ(in.GetAxisRaw("Steer"), 0.0f);
        EXPECT_EQ(FramesUntil(in, 0.0f) + 1, c.framesDown);
    }
}

TEST(InputAxis, ReversingSnapsThroughZeroOnlyWithSnap) {
    for (bool snap : {true, false}) {
        SCOPED_TRACE(snap);
        InputSystem in;
        in.SetInputMap(OneAxis(5, 5, snap));
        in.PressKey(KeyCode::RightArrow);
        FramesUntil(in, 1.0f);
        in.ReleaseKey(KeyCode::RightArrow);
        in.PressKey(KeyCode::LeftArrow);
        in.BeginFrame(kDt);
        // With snap the value restarts from 0 towards -1; without it ramps down from +1.
        EXPECT_NEAR(in.GetAxis("Steer"), snap ? -0.1f : 0.9f, 1e-5f);
        EXPECT_FLOAT_EQ(in.GetAxisRaw("Steer"), -1.0f);
    }
}

TEST(InputAxis, BothDirectionsHeldCancelOut) {
    InputSystem in;
    in.SetInputMap(OneAxis(1000, 1000, true));
    in.PressKey(KeyCode::RightArrow);
    in.PressKey(KeyCode::LeftArrow);
    in.BeginFrame(kDt);
    EXPECT_FLOAT_EQ(in.GetAxis("Steer"), 0.0f);
}

TEST(InputAxis, GamepadStickUsesDeadZoneAndStrongestSourceWins) {
    InputSystem in;
    in.SetInputMap(OneAxis(5, 5, false));
    in.AddGamepad(7, "pad");
    struct Case {
        float stick, expected;
    };
    // Dead zone 0.2: below reads 0, the rest is rescaled so full deflection still gives 1.
    for (Case c : {Case{0.15f, 0}, Case{-0.2f, 0}, Case{0.6f, 0.5f}, Case{-1.0f, -1.0f}}) {
        in.SetGamepadAxis(7, GamepadAxis::LeftStickX, c.stick);
        in.BeginFrame(kDt);
        EXPECT_NEAR(in.GetAxis("Steer"), c.expected, 1e-5f) << c.stick;
        EXPECT_NEAR(in.GetAxisRaw("Steer"), c.expected, 1e-5f) << c.stick;
    }
    // A half-deflected stick (0.5 after the dead zone) beats a key that has only ramped to 0.1.
    in.SetGamepadAxis(7, GamepadAxis::LeftStickX, 0.6f);
    in.PressKey(KeyCode::LeftArrow);
    in.BeginFrame(kDt);
    EXPECT_NEAR(in.GetAxis("Steer"), 0.5f, 1e-5f);
}

TEST(InputAxis, MouseAxisIsThisFramesMovementTimesScale) {
    InputSystem in;  // built-in map: "Mouse X" / "Mouse Y" scale 0.1
    in.AddMouseMovement({30, -10});
    in.AddMouseMovement({10, 0});
    in.BeginFrame(kDt);
    EXPECT_NEAR(in.GetAxis("Mouse X"), 4.0f, 1e-5f);
    EXPECT_NEAR(in.GetAxis("Mouse Y"), -1.0f, 1e-5f);
    EXPECT_EQ(in.mouseDelta(), Vector2(40, -10));
    in.BeginFrame(kDt);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 0.0f);
}

namespace {

InputAxisConfig KeyAxis(const char* name, KeyCode positive) {
    InputAxisConfig a;
    a.name = name;
    a.positive = {positive};
    a.sensitivity = 1000.0f;  // one frame to full
    return a;
}

}  // namespace

// A handle reads what the name reads, through rebindings (the axis moves in the map), a new current
// system, no system at all, and a name the map lacks.
TEST(InputAxis, HandleReadsWhatItsNameReadsAcrossRebindingsAndSystems) {
    std::string name = "Boost";
    const InputAxisHandle boost(name);
    EXPECT_EQ(boost.Axis(), 0.0f) << "no input system: neutral";

    InputSystem first;
    first.MakeCurrent();
    InputMap m;
    m.axes = {KeyAxis("Steer", KeyCode::D), KeyAxis("Boost", KeyCode::B)};
    first.SetInputMap(m);
    first.PressKey(KeyCode::B);
    first.BeginFrame(kDt);
    EXPECT_EQ(boost.Axis(), first.GetAxis("Boost"));
    EXPECT_TRUE(boost.Button());
    EXPECT_TRUE(boost.ButtonDown());

    // Rebinding: the same name now sits first and on another key.
    m.axes = {KeyAxis("Boost", KeyCode::N), KeyAxis("Steer", KeyCode::B)};
    first.SetInputMap(m);
    first.BeginFrame(kDt);
    EXPECT_FALSE(boost.Button()) << "B now steers";
    EXPECT_TRUE(first.GetButton("Steer"));
    first.PressKey(KeyCode::N);
    first.BeginFrame(kDt);
    EXPECT_TRUE(boost.Button());
    first.ReleaseKey(KeyCode::N);
    first.BeginFrame(kDt);
    EXPECT_TRUE(boost.ButtonUp());

    {
        // Another system made current, possibly at the first one's old address later: read afresh.
        InputSystem second;
        second.MakeCurrent();
        second.SetInputMap(InputMap{});
        second.BeginFrame(kDt);
        EXPECT_FALSE(boost.Button()) << "the second map has no Boost";
        EXPECT_EQ(second.AxisIndex("Boost"), -1);
    }
    first.MakeCurrent();
    first.PressKey(KeyCode::N);
    first.BeginFrame(kDt);
    EXPECT_TRUE(boost.Button()) << "back on the first system";
}

TEST(InputAxis, HandleFollowsItsNameWhenTheOwnerRewritesIt) {
    InputSystem in;
    in.MakeCurrent();
    InputMap m;
    m.axes = {KeyAxis("Steer", KeyCode::D), KeyAxis("Boost", KeyCode::B)};
    in.SetInputMap(m);
    std::string name = "Steer";
    const InputAxisHandle handle(name);
    in.PressKey(KeyCode::B);
    in.BeginFrame(kDt);
    EXPECT_FALSE(handle.Button());
    name = "Boost";  // same length class, same buffer: only the bytes differ
    EXPECT_TRUE(handle.Button());
    name = "Nothing";
    EXPECT_FALSE(handle.Button()) << "a name the map lacks reads neutral";
}
