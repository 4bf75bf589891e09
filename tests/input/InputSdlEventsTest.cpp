/*
 * Feeds hand-built SDL events to InputSystem and checks what the game reads after the next
 * BeginFrame. Covered are keys, mouse, touch, gamepad and loss of window focus, including the flip
 * from y down to y up. The screen size is set first, because pointer positions are converted with
 * it.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"

using namespace engine;

// SDL delivers window coordinates with y down; the game works in pixels with y up.
TEST(InputSdlEvents, KeysMouseAndFingersArriveInGameCoordinates) {
    Screen::SetSize(800, 600);
    InputSystem in;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_KP_8;
    in.OnSdlEvent(e);
    e.key.keysym.sym = SDLK_EQUALS;
    in.OnSdlEvent(e);
    e.key.keysym.sym = SDLK_LALT;
    e.key.repeat = 1;  // auto-repeat is not a press
    in.OnSdlEvent(e);

    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 100;
    m.motion.y = 0;
    m.motion.xrel = 3;
    m.motion.yrel = 4;
    in.OnSdlEvent(m);

    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.touchId = 1;
    f.tfinger.fingerId = 9;
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.25f;
    in.OnSdlEvent(f);

    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetKeyDown(KeyCode::Keypad8));
    EXPECT_TRUE(in.GetKeyDown(KeyCode::Equals));
    EXPECT_FALSE(in.GetKey(KeyCode::LeftAlt));
    // With a height of 600, window row 0 becomes 600 - 1 - 0 = 599. Relative motion only changes
    // sign, so 4 down reads as -4.
    EXPECT_EQ(in.mousePosition(), Vector2(100, 599));
    EXPECT_EQ(in.mouseDelta(), Vector2(3, -4));
    ASSERT_EQ(in.touchCount(), 1);
    // Finger positions arrive as fractions of the window: 0.25 * 800 = 200 and (1 - 0.25) * 600 =
    // 450.
    EXPECT_EQ(in.GetTouch(0).position, Vector2(200, 450));

    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    in.OnSdlEvent(lost);
    in.BeginFrame(0.02f);
    // No key-up or finger-up event was sent; losing focus alone releases held keys and cancels
    // touches. The cancelled touch stays listed for this frame so that the game can see how it
    // ended.
    EXPECT_TRUE(in.GetKeyUp(KeyCode::Keypad8));
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
}

TEST(InputSdlEvents, GamepadSticksReadUpPositiveAndTouchCopiesOfTheMouseAreIgnored) {
    Screen::SetSize(800, 600);
    InputSystem in;
    in.AddGamepad(5, "pad");
    SDL_Event a{};
    a.type = SDL_CONTROLLERAXISMOTION;
    a.caxis.which = 5;
    a.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    a.caxis.value = -32767;  // pushed away from the player
    in.OnSdlEvent(a);
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.which = 5;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_Y;
    in.OnSdlEvent(b);
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    // SDL marks mouse events it makes up from touches with this id. Counting them would report one
    // finger as both a touch and a click.
    m.button.which = SDL_TOUCH_MOUSEID;
    m.button.button = SDL_BUTTON_LEFT;
    in.OnSdlEvent(m);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = 2;
    in.OnSdlEvent(w);
    in.BeginFrame(0.02f);
    // Reads take the pad's index, here 0, while events carry the device id 5 given to AddGamepad.
    EXPECT_FLOAT_EQ(in.GetGamepadAxis(0, GamepadAxis::LeftStickY), 1.0f);
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 1.0f);
    EXPECT_TRUE(in.GetKeyDown(KeyCode::JoystickButton3));
    EXPECT_TRUE(in.GetButtonDown("EnterExit"));
    EXPECT_FALSE(in.GetMouseButton(0));
    EXPECT_EQ(in.mouseScrollDelta(), Vector2(0, 2));
    // Two wheel steps at 0.1 each.
    EXPECT_NEAR(in.GetAxis("Mouse ScrollWheel"), 0.2f, 1e-6f);
}
