#pragma once
#include <SDL2/SDL_events.h>

#include "engine/platform/SdlEventListener.h"

namespace engine {

// Polls SDL once per frame and hands every event first to the application (window, focus, quit) and
// then to each registered listener in registration order. Listeners may add or remove listeners from
// inside OnSdlEvent; the change takes effect from the next event on.
class EventPump {
public:
    static void AddListener(SdlEventListener* listener);
    static void RemoveListener(SdlEventListener* listener);
    static int listenerCount();

    // Drains SDL's queue. Does nothing when SDL's event system was never started (headless runs).
    static void Pump();
    // Routes one event as if it had been polled; tests use it to fake window and device events.
    static void Dispatch(const SDL_Event& event);
};

inline void AddSdlEventListener(SdlEventListener* listener) {
    EventPump::AddListener(listener);
}
inline void RemoveSdlEventListener(SdlEventListener* listener) {
    EventPump::RemoveListener(listener);
}

}  // namespace engine
