/*
 * Exposes the current runtime's app-state event and posts simulated changes to it, so handlers run
 * later from the queue and not inside Simulate.
 */
#include "engine/sdk/AppStateEventNotifier.h"

#include "engine/sdk/SdkRuntime.h"

namespace engine::sdk {

const char* ToString(AppState state) {
    return state == AppState::Foreground ? "Foreground" : "Background";
}

Event<AppState>& AppStateEventNotifier::AppStateChanged() {
    return SdkRuntime::Current().appStateChanged();
}

void AppStateEventNotifier::Simulate(AppState state) {
    SdkRuntime& rt = SdkRuntime::Current();
    rt.Post([&rt, state] { rt.appStateChanged().SafeInvoke(state); });
}

}  // namespace engine::sdk
