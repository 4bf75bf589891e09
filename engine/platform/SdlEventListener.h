#pragma once
#include <SDL2/SDL_events.h>

namespace engine {

// Anything that wants the raw SDL events (input devices, touch, gamepads) implements this and registers
// with EventPump. Events arrive in poll order, once per frame, before any game update runs.
class SdlEventListener {
public:
    virtual ~SdlEventListener() = default;
    virtual void OnSdlEvent(const SDL_Event& event) = 0;
};

}  // namespace engine
