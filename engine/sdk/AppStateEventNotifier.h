#pragma once
#include "engine/core/Event.h"

namespace engine::sdk {

enum class AppState { Foreground, Background };

const char* ToString(AppState state);

// Stand-in of the advertising SDK's application-state notification: raised on the main thread, a
// frame after the window went to the background (minimised, the phone's home screen) or came back.
class AppStateEventNotifier {
public:
    static Event<AppState>& AppStateChanged();
    // As the platform would report it (tests; a desktop has no home screen).
    static void Simulate(AppState state);
};

}  // namespace engine::sdk
