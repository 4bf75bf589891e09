#pragma once
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_video.h>

#include <string>

#include "engine/core/Event.h"

namespace engine {

struct WindowConfig {
    std::string title = "Curbside";
    int width = 1280;  ///< Initial client size (px)
    int height = 720;  ///< Initial client size (px)
    bool fullScreen = false;
    bool resizable = true;
    bool vSync = true;
    bool hidden = false;  ///< Benchmarks and tests render without showing anything
};

// The SDL application: one window with an OpenGL 3.3 core context, the frame pacing, and the
// application state (focus, background, quit). Headless runs never open a window; everything here
// then answers with sensible defaults.
class Application {
public:
    // Starts SDL video and opens the window with its GL context. Logs and returns false when no display
    // or no GL 3.3 core context is available.
    static bool OpenWindow(const WindowConfig& config);
    static void CloseWindow();
    static SDL_Window* window();
    static bool hasWindow() { return window() != nullptr; }
    static void SwapBuffers();

    // Frames per second to aim for; 0 or less means "as fast as vsync allows". Headless runs never wait.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool vSync();
    static void SetVSync(bool on);
    // Sleeps what is left of this frame's time slice (called once at the end of a frame).
    static void WaitForNextFrame();

    static bool isFocused();
    static bool isInBackground();
    // Raised with true when the window gains keyboard focus, false when it loses it.
    static Event<bool>& focusChanged();
    // Raised with true when the application goes to the background (minimised, or the phone's home
    // screen), false when it comes back to the foreground. Only raised on a change.
    static Event<bool>& pauseChanged();
    static bool quitRequested();
    static void RequestQuit();

    // Window, focus, background and quit handling; EventPump calls it for every polled event.
    static void HandleEvent(const SDL_Event& event);
};

}  // namespace engine
