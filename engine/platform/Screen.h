#pragma once

namespace engine {

// Screen sleep time-out values, as the game sets them.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

// The drawable surface in pixels. Headless runs report a fixed virtual size so UI layout still works.
class Screen {
public:
    static int width();
    static int height();
    // Called by the application when the window opens or changes size; tests may set it directly.
    static void SetSize(int width, int height);

    static bool fullScreen();
    static void SetFullScreen(bool fullScreen);

    static int sleepTimeout();
    static void SetSleepTimeout(int value);
};

}  // namespace engine
