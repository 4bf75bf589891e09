#pragma once
#include "engine/core/Reflection.h"

namespace engine {

enum class CursorLockMode { None = 0, Locked = 1, Confined = 2 };
ENGINE_ENUM_NAMES(CursorLockMode, None, Locked, Confined)

// Mouse cursor state. Locked hides the cursor and keeps reporting relative motion; Confined keeps it
// inside the window. Without a window the values are only remembered and applied when one opens.
class Cursor {
public:
    static CursorLockMode lockState();
    static void SetLockState(CursorLockMode mode);
    static bool visible();
    static void SetVisible(bool visible);
    // Re-applies the remembered state to the current window (called when a window opens).
    static void Apply();
};

}  // namespace engine
