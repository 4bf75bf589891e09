/*
 * Remembers the cursor's lock mode and visibility, and hands both to SDL together whenever either
 * changes.
 */
#include "engine/platform/Cursor.h"

#include <SDL2/SDL.h>

#include "engine/platform/Application.h"

namespace engine {

namespace {
CursorLockMode gLock = CursorLockMode::None;
bool gVisible = true;
}  // namespace

CursorLockMode Cursor::lockState() {
    return gLock;
}

void Cursor::SetLockState(CursorLockMode mode) {
    gLock = mode;
    Apply();
}

bool Cursor::visible() {
    return gVisible;
}

void Cursor::SetVisible(bool visible) {
    gVisible = visible;
    Apply();
}

void Cursor::Apply() {
    SDL_Window* w = Application::window();
    if (!w)
        return;
    SDL_SetRelativeMouseMode(gLock == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(w, gLock == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    // Locked overrides gVisible without changing it, so leaving the lock brings back whatever
    // visibility was last set.
    SDL_ShowCursor(gVisible && gLock != CursorLockMode::Locked ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace engine
