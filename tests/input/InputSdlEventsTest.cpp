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
    EXPECT_EQ(in.mousePosition(), Vector2(100, 599));
    EXPECT_EQ(in.mouseDelta(), Vector2(3, -4));
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).position, Vector2(200, 450));

    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    in.OnSdlEvent(lost);
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetKeyUp(KeyCode::Keypad8));
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
}
