#pragma once
#include <optional>
#include <string_view>
#include <utility>

#include "engine/platform/Application.h"

namespace engine {

// The player's window: windowed or full screen, and the windowed size. Both are remembered in the
// persisted store, so the game opens the way it was left; --fullscreen and --window WxH choose for one
// run without changing what is remembered. F11 and Alt+Enter switch full screen on and off.
class WindowSettings {
public:
    static constexpr const char* kFullScreenKey = "FullScreen";
    static constexpr const char* kWidthKey = "WindowWidth";    ///< windowed client width (px)
    static constexpr const char* kHeightKey = "WindowHeight";  ///< windowed client height (px)

    static constexpr int kMinWidth = 320, kMinHeight = 240;
    static constexpr int kMaxSide = 16384;

    // "1280x720" (an upper-case X too) within the limits above; nullopt otherwise.
    static std::optional<std::pair<int, int>> ParseSize(std::string_view text);
    // The window a run opens: the defaults, then what is remembered, then the flags.
    static WindowConfig Choose(std::optional<bool> fullScreenFlag, std::optional<std::pair<int, int>> sizeFlag);

    // F11, or Enter with an Alt key held (SDL key symbol and modifier state).
    static bool IsToggleChord(int sdlKey, int sdlModifiers);
    // Switches full screen on or off now and remembers the choice.
    static void ToggleFullScreen();
    static void SetFullScreen(bool fullScreen);
    // The windowed size the player left the window at (ignored while full screen).
    static void RememberSize(int width, int height);
};

}  // namespace engine
