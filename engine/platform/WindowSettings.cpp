/*
 * Decides how the window opens and keeps the player's choice in PlayerPrefs. Choose reads the
 * stored values at start-up, while SetFullScreen and RememberSize write them as the window
 * changes. InLimits guards parsing, reading and writing alike.
 */
#include "engine/platform/WindowSettings.h"

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_keycode.h>

#include <charconv>

#include "engine/core/PlayerPrefs.h"
#include "engine/platform/Screen.h"

namespace engine {

namespace {
bool InLimits(int w, int h) {
    return w >= WindowSettings::kMinWidth && h >= WindowSettings::kMinHeight && w <= WindowSettings::kMaxSide &&
           h <= WindowSettings::kMaxSide;
}
}  // namespace

std::optional<std::pair<int, int>> WindowSettings::ParseSize(std::string_view text) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos || x == 0 || x + 1 >= text.size())
        return std::nullopt;
    int w = 0, h = 0;
    const char* end = text.data() + text.size();
    auto [pw, ew] = std::from_chars(text.data(), text.data() + x, w);
    auto [ph, eh] = std::from_chars(text.data() + x + 1, end, h);
    // Both numbers must use up their whole part: "1280x720" splits at index 4 and passes, while
    // "1280x720px" fails because ph stops before end.
    if (ew != std::errc{} || eh != std::errc{} || pw != text.data() + x || ph != end || !InLimits(w, h))
        return std::nullopt;
    return std::pair{w, h};
}

WindowConfig WindowSettings::Choose(std::optional<bool> fullScreenFlag, std::optional<std::pair<int, int>> sizeFlag) {
    WindowConfig c;
    c.fullScreen = PlayerPrefs::GetInt(kFullScreenKey, 0) != 0;
    const int w = PlayerPrefs::GetInt(kWidthKey, c.width), h = PlayerPrefs::GetInt(kHeightKey, c.height);
    // A remembered size from a larger screen, or a hand-edited one, must still give a usable window.
    if (InLimits(w, h)) {
        c.width = w;
        c.height = h;
    }
    if (fullScreenFlag)
        c.fullScreen = *fullScreenFlag;
    if (sizeFlag) {
        c.width = sizeFlag->first;
        c.height = sizeFlag->second;
    }
    return c;
}

bool WindowSettings::IsToggleChord(int sdlKey, int sdlModifiers) {
    if (sdlKey == SDLK_F11)
        return true;
    return (sdlKey == SDLK_RETURN || sdlKey == SDLK_KP_ENTER) && (sdlModifiers & KMOD_ALT) != 0;
}

void WindowSettings::ToggleFullScreen() {
    SetFullScreen(!Screen::fullScreen());
}

void WindowSettings::SetFullScreen(bool fullScreen) {
    Screen::SetFullScreen(fullScreen);
    PlayerPrefs::SetInt(kFullScreenKey, fullScreen ? 1 : 0);
}

void WindowSettings::RememberSize(int width, int height) {
    // While full screen, an incoming size is the display's and would overwrite the windowed one.
    if (Screen::fullScreen() || !InLimits(width, height))
        return;
    // The fallback of 0 never passes InLimits, so a missing key always differs and gets written,
    // while an unchanged size causes no write.
    if (PlayerPrefs::GetInt(kWidthKey, 0) != width)
        PlayerPrefs::SetInt(kWidthKey, width);
    if (PlayerPrefs::GetInt(kHeightKey, 0) != height)
        PlayerPrefs::SetInt(kHeightKey, height);
}

}  // namespace engine
