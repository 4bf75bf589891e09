/*
 * Stores the surface size, full-screen flag and sleep setting, and passes the last two to SDL when
 * it is ready for them.
 */
#include "engine/platform/Screen.h"

#include <SDL2/SDL.h>

#include "engine/platform/Application.h"

namespace engine {

namespace {
int gWidth = 1280;
int gHeight = 720;
bool gFullScreen = false;
int gSleep = SleepTimeout::SystemSetting;
}  // namespace

int Screen::width() {
    return gWidth;
}
int Screen::height() {
    return gHeight;
}

// Each side is checked alone: (0, 900) keeps the old width and sets the height.
void Screen::SetSize(int width, int height) {
    if (width > 0)
        gWidth = width;
    if (height > 0)
        gHeight = height;
}

bool Screen::fullScreen() {
    return gFullScreen;
}

void Screen::SetFullScreen(bool fullScreen) {
    gFullScreen = fullScreen;
    if (SDL_Window* w = Application::window())
        SDL_SetWindowFullscreen(w, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

int Screen::sleepTimeout() {
    return gSleep;
}

void Screen::SetSleepTimeout(int value) {
    gSleep = value;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    // Any value other than NeverSleep, SystemSetting included, allows the screen saver.
    if (value == SleepTimeout::NeverSleep)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

}  // namespace engine
