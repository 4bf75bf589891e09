// The window the game opens: the size flag's format, what is remembered against what the flags ask
// for this run, and the full-screen keys.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>

#include "engine/core/PlayerPrefs.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Screen.h"
#include "engine/platform/WindowSettings.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Gives each test an empty preferences directory and a windowed screen. Both settings are static,
// so the clean-up runs again afterwards to keep one test's choice from reaching the next.
class WindowSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Emptied before PlayerPrefs is pointed at it, so leftover values cannot pass for a
        // remembered window.
        std::filesystem::remove_all(dir_);
        PlayerPrefs::SetDataDirectory(dir_);
        Screen::SetFullScreen(false);
    }
    void TearDown() override {
        Screen::SetFullScreen(false);
        std::filesystem::remove_all(dir_);
    }
    // The event starts zeroed, so its repeat count is 0 and it reads as a fresh press, not a held
    // key.
    static SDL_Event Key(SDL_Keycode sym, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    }
    std::filesystem::path dir_ = testsupport::UniqueTempPath("curbside-window");
};

TEST_F(WindowSettingsTest, SizesAreWidthByHeightWithinLimits) {
    // A width of 0 can mark refusal because it lies below the accepted range. The pair 320x240 and
    // 319x240 pins the smallest width at 320. "16OOx900" contains letters O, so a parser that
    // stopped after the digits 16 and ignored the rest would be caught.
    const struct {
        const char* text;
        int w, h;  // 0: refused
    } cases[] = {{"1600x900", 1600, 900}, {"800X600", 800, 600}, {"320x240", 320, 240},
                 {"319x240", 0, 0},       {"1600", 0, 0},         {"x900", 0, 0},
                 {"1600x", 0, 0},         {"16OOx900", 0, 0},     {"1600x900x2", 0, 0},
                 {"-800x600", 0, 0},      {"99999x900", 0, 0},    {"", 0, 0}};
    for (const auto& c : cases) {
        auto size = WindowSettings::ParseSize(c.text);
        if (c.w == 0) {
            EXPECT_FALSE(size) << c.text;
        } else {
            // Must be an ASSERT: the next line dereferences the optional, which is undefined when
            // it is empty.
            ASSERT_TRUE(size) << c.text;
            EXPECT_EQ(*size, std::pair(c.w, c.h)) << c.text;
        }
    }
}

TEST_F(WindowSettingsTest, TheRememberedWindowOpensUnlessTheFlagsAskOtherwise) {
    // An empty optional means the flag was not given, so with nothing remembered either, the
    // WindowConfig defaults come through.
    WindowConfig fresh = WindowSettings::Choose(std::nullopt, std::nullopt);
    EXPECT_FALSE(fresh.fullScreen);
    EXPECT_EQ(fresh.width, WindowConfig{}.width);
    EXPECT_TRUE(fresh.resizable);

    WindowSettings::RememberSize(1500, 800);
    WindowSettings::SetFullScreen(true);
    PlayerPrefs::Reload();  // as the next start reads it
    WindowConfig next = WindowSettings::Choose(std::nullopt, std::nullopt);
    EXPECT_TRUE(next.fullScreen);
    EXPECT_EQ(next.width, 1500);
    EXPECT_EQ(next.height, 800);

    // An explicit false differs from an absent flag: it overrides the remembered full screen, just
    // as 1024 overrides the remembered 1500. Neither may be written back.
    WindowConfig flagged = WindowSettings::Choose(false, std::pair(1024, 600));
    EXPECT_FALSE(flagged.fullScreen);
    EXPECT_EQ(flagged.width, 1024);
    EXPECT_EQ(PlayerPrefs::GetInt(WindowSettings::kWidthKey), 1500) << "a flag is for one run";

    // A width of 20 is under the 320 minimum that ParseSize accepts, so Choose drops it and uses
    // the default width.
    PlayerPrefs::SetInt(WindowSettings::kWidthKey, 20);  // edited by hand
    EXPECT_EQ(WindowSettings::Choose(std::nullopt, std::nullopt).width, WindowConfig{}.width);
}

TEST_F(WindowSettingsTest, F11AndAltEnterSwitchFullScreenAndTheChoiceIsKept) {
    const struct {
        SDL_Keycode sym;
        Uint16 mod;
        bool toggles;
    } cases[] = {{SDLK_F11, KMOD_NONE, true},    {SDLK_RETURN, KMOD_LALT, true}, {SDLK_RETURN, KMOD_RALT, true},
                 {SDLK_KP_ENTER, KMOD_LALT, true}, {SDLK_RETURN, KMOD_NONE, false}, {SDLK_F10, KMOD_NONE, false},
                 {SDLK_RETURN, KMOD_LCTRL, false}};
    // Left and right Alt are separate modifier bits and either one counts. Enter alone or with
    // Ctrl must stay free for other uses.
    for (const auto& c : cases) EXPECT_EQ(WindowSettings::IsToggleChord(c.sym, c.mod), c.toggles) << c.sym;

    EventPump::Dispatch(Key(SDLK_F11, KMOD_NONE));
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_EQ(PlayerPrefs::GetInt(WindowSettings::kFullScreenKey), 1);
    SDL_Event repeat = Key(SDLK_F11, KMOD_NONE);
    // SDL marks the key-downs of a held key as repeats. Were they acted on, this one would switch
    // straight back to windowed and store 0.
    repeat.key.repeat = 1;
    EventPump::Dispatch(repeat);
    EXPECT_TRUE(Screen::fullScreen()) << "a held key switches once";
    // Alt+Enter undoes what F11 did, so both chords flip one shared state and store the result
    // each time.
    EventPump::Dispatch(Key(SDLK_RETURN, KMOD_LALT));
    EXPECT_FALSE(Screen::fullScreen());
    EXPECT_EQ(PlayerPrefs::GetInt(WindowSettings::kFullScreenKey), 0);
}

TEST_F(WindowSettingsTest, OnlyThePlayersWindowedResizesAreRemembered) {
    // No listener is registered here, so Dispatch itself must carry the event to both the stored
    // width and Screen. SDL sends RESIZED for changes from outside the program, such as dragging
    // the border, while SIZE_CHANGED follows calls made by the program too.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_RESIZED;
    e.window.data1 = 1100;
    e.window.data2 = 700;
    EventPump::Dispatch(e);
    EXPECT_EQ(PlayerPrefs::GetInt(WindowSettings::kWidthKey), 1100);
    EXPECT_EQ(Screen::width(), 1100) << "the interface and cameras read the new size";
    EXPECT_EQ(Screen::height(), 700);

    Screen::SetFullScreen(true);
    e.window.data1 = 1920;
    e.window.data2 = 1080;
    EventPump::Dispatch(e);
    EXPECT_EQ(PlayerPrefs::GetInt(WindowSettings::kWidthKey), 1100) << "full screen is not a window size";

    // Back to windowed first, so that the event kind is the only reason left for 900 not to be
    // stored.
    Screen::SetFullScreen(false);
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;  // the game's own changes
    e.window.data1 = 900;
    EventPump::Dispatch(e);
    EXPECT_EQ(PlayerPrefs::GetInt(WindowSettings::kWidthKey), 1100);
    // The events above changed the static screen size, so a plain one is put back for whatever
    // runs next.
    Screen::SetSize(1280, 720);
}

}  // namespace
