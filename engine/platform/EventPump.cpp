/*
 * Drains SDL's queue and routes each event through Application to a shared list of listeners. The
 * list holds raw pointers and owns none, so a listener must be removed before it is destroyed.
 */
#include "engine/platform/EventPump.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

#include "engine/platform/Application.h"

namespace engine {

namespace {
std::vector<SdlEventListener*>& Listeners() {
    static std::vector<SdlEventListener*> listeners;
    return listeners;
}
}  // namespace

void EventPump::AddListener(SdlEventListener* listener) {
    auto& l = Listeners();
    // Null and duplicates are dropped, so one RemoveListener undoes repeated adds.
    if (listener && std::find(l.begin(), l.end(), listener) == l.end())
        l.push_back(listener);
}

void EventPump::RemoveListener(SdlEventListener* listener) {
    auto& l = Listeners();
    l.erase(std::remove(l.begin(), l.end(), listener), l.end());
}

int EventPump::listenerCount() {
    return static_cast<int>(Listeners().size());
}

void EventPump::Pump() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Dispatch(event);
}

void EventPump::Dispatch(const SDL_Event& event) {
    Application::HandleEvent(event);
    // Copy: a listener may unregister itself (or another) while we walk.
    std::vector<SdlEventListener*> snapshot = Listeners();
    for (SdlEventListener* l : snapshot) {
        auto& live = Listeners();
        // Checking the live list skips a listener that an earlier one removed during this same
        // event.
        if (std::find(live.begin(), live.end(), l) != live.end())
            l->OnSdlEvent(event);
    }
}

}  // namespace engine
