#pragma once
#include <type_traits>

#include "engine/core/Event.h"

namespace curbside {

// The one way game code raises its events: with subscribers they run in subscription order, without
// any nothing happens. The engine's Event already behaves so; this keeps call sites uniform.
class ActionExtentions {
public:
    ActionExtentions() = delete;

    // Arguments are deduced from the event alone, so SafeInvoke(floatEvent, 1.0) converts the double.
    template <class... Args>
    static void SafeInvoke(engine::Event<Args...>& callback, std::type_identity_t<Args>... args) {
        callback.SafeInvoke(args...);
    }
    // An event that may not exist (an optional collaborator's event).
    template <class... Args>
    static void SafeInvoke(engine::Event<Args...>* callback, std::type_identity_t<Args>... args) {
        if (callback)
            callback->SafeInvoke(args...);
    }
};

}  // namespace curbside
