/*
 * Runs the single SDL window and its OpenGL context, and turns SDL events into focus, background,
 * size and quit state. The static methods share the variables in the anonymous namespace, so there
 * is one window per process. OpenWindow creates window and context, then applies the size,
 * full-screen, sleep and cursor settings that need a window. After that HandleEvent updates the
 * state and raises the two change events, while WaitForNextFrame paces frames against gLastFrame.
 */
#include "engine/platform/Application.h"

#include <SDL2/SDL.h>

#include "engine/core/Log.h"

#include "engine/platform/Cursor.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/platform/WindowSettings.h"

namespace engine {

namespace {
SDL_Window* gWindow = nullptr;
SDL_GLContext gContext = nullptr;
int gTargetFps = 60;
bool gVSync = true;
bool gFocused = true;
bool gBackground = false;
bool gQuit = false;
Uint64 gLastFrame = 0;

// A function-local static is built on first use, so code that subscribes during static
// initialisation still finds a constructed event.
Event<bool>& FocusEvent() {
    static Event<bool> e;
    return e;
}
Event<bool>& PauseEvent() {
    static Event<bool> e;
    return e;
}

// The flag is stored before the event is raised, so a listener that calls isFocused() already
// reads the new value.
void SetFocus(bool focused) {
    if (focused == gFocused)
        return;
    gFocused = focused;
    FocusEvent().SafeInvoke(focused);
}

// Several SDL events map to one state: WILLENTERBACKGROUND and DIDENTERBACKGROUND both ask for
// true, and the second is dropped here so that listeners pause once.
void SetBackground(bool background) {
    if (background == gBackground)
        return;
    gBackground = background;
    PauseEvent().SafeInvoke(background);
}

void UpdateDrawableSize() {
    if (!gWindow)
        return;
    int w = 0, h = 0;
    // With ALLOW_HIGHDPI the drawable can hold more pixels than the window has units: a 1280x720
    // window at scale 2 gives 2560x1440 here.
    SDL_GL_GetDrawableSize(gWindow, &w, &h);
    Screen::SetSize(w, h);
}
}  // namespace

bool Application::OpenWindow(const WindowConfig& config) {
    // A second call keeps the open window, ignores the new config and still reports success.
    if (gWindow)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error("SDL video could not start: {0}", SDL_GetError());
        return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    // The DESKTOP variant keeps the desktop's own resolution instead of switching the display mode
    // to config.width by config.height.
    if (config.fullScreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    gWindow = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config.width, config.height, flags);
    if (!gWindow) {
        Log::Error("Window could not open: {0}", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    gContext = SDL_GL_CreateContext(gWindow);
    if (!gContext) {
        Log::Error("OpenGL 3.3 core context unavailable: {0}", SDL_GetError());
        SDL_DestroyWindow(gWindow);
        // Without this reset hasWindow() would report a destroyed window, and the next OpenWindow
        // would return true at once instead of trying again.
        gWindow = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_MakeCurrent(gWindow, gContext);
    SetVSync(config.vSync);
    // The requested size goes in first as a fallback: SetSize skips values of 0 or less, so it
    // stands if the drawable size reads as zero.
    Screen::SetSize(config.width, config.height);
    UpdateDrawableSize();
    // The window already opened in this mode, but Screen must record it because WindowSettings
    // reads Screen::fullScreen() when toggling and when remembering sizes.
    Screen::SetFullScreen(config.fullScreen);
    // Re-apply what the game asked for before the window existed.
    Screen::SetSleepTimeout(Screen::sleepTimeout());
    Cursor::Apply();
    // Pacing starts from now, so the time spent opening the window does not count against the
    // first frame.
    gLastFrame = SDL_GetPerformanceCounter();
    return true;
}

// The context is deleted before the window it belongs to. Both pointers end as null, so a second
// call has nothing to destroy and OpenWindow can run again.
void Application::CloseWindow() {
    if (gContext)
        SDL_GL_DeleteContext(gContext);
    if (gWindow)
        SDL_DestroyWindow(gWindow);
    gContext = nullptr;
    gWindow = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SDL_Window* Application::window() {
    return gWindow;
}

void Application::SwapBuffers() {
    if (gWindow)
        SDL_GL_SwapWindow(gWindow);
}

int Application::targetFrameRate() {
    return gTargetFps;
}
void Application::SetTargetFrameRate(int fps) {
    gTargetFps = fps;
}
bool Application::vSync() {
    return gVSync;
}

// Without a context only the flag changes, and OpenWindow later overwrites it with config.vSync.
void Application::SetVSync(bool on) {
    gVSync = on;
    if (gContext)
        SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Application::WaitForNextFrame() {
    if (!gWindow || gTargetFps <= 0)
        return;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    // Integer ticks per frame: a 10,000,000 Hz counter at 60 fps gives 166,666. With 100,000 ticks
    // left, ms is 10, so the code sleeps 9 ms and spins the rest.
    const Uint64 slice = freq / static_cast<Uint64>(gTargetFps);
    Uint64 now = SDL_GetPerformanceCounter();
    const Uint64 due = gLastFrame + slice;
    if (now < due) {
        // Sleep most of the gap, then spin the last millisecond: SDL_Delay overshoots on busy systems.
        Uint64 ms = (due - now) * 1000 / freq;
        if (ms > 1)
            SDL_Delay(static_cast<Uint32>(ms - 1));
        while ((now = SDL_GetPerformanceCounter()) < due) {
        }
        // Taking the due time rather than the current one keeps a small overshoot out of the next
        // slice, so the error does not add up over frames.
        gLastFrame = due;
    } else {
        // Late frames do not try to catch up; that would only make the next few frames jerk.
        gLastFrame = now;
    }
}

bool Application::isFocused() {
    return gFocused;
}
bool Application::isInBackground() {
    return gBackground;
}
Event<bool>& Application::focusChanged() {
    return FocusEvent();
}
Event<bool>& Application::pauseChanged() {
    return PauseEvent();
}
bool Application::quitRequested() {
    return gQuit;
}
// Only sets a flag, which nothing here clears; PlatformSubsystem checks it after pumping events
// and then stops the engine.
void Application::RequestQuit() {
    gQuit = true;
}

void Application::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            RequestQuit();
            break;
        case SDL_KEYDOWN:
            // Key repeats are skipped, otherwise holding the chord would flip full screen back and
            // forth.
            if (event.key.repeat == 0 && WindowSettings::IsToggleChord(event.key.keysym.sym, event.key.keysym.mod))
                WindowSettings::ToggleFullScreen();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            SetBackground(true);
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            SetBackground(false);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    SetFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    SetFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    SetBackground(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    SetBackground(false);
                    break;
                // Both events refresh the drawable size. The remembered size comes from the event
                // in window units, not drawable pixels, because that is what SDL_CreateWindow
                // takes.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    // Only the player's own resizes are remembered (SDL raises RESIZED for those).
                    if (event.window.event == SDL_WINDOWEVENT_RESIZED)
                        WindowSettings::RememberSize(event.window.data1, event.window.data2);
                    if (gWindow)
                        UpdateDrawableSize();
                    else
                        Screen::SetSize(event.window.data1, event.window.data2);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

}  // namespace engine
