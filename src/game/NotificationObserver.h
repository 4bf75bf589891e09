#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/ReflectionMacros.h"
#include "src/game/Notification.h"

namespace curbside {

class NotificationObserver;

// One handler a component offers: the notification name it answers and how to call it.
struct NotificationHandler {
    std::string_view name;
    std::function<void(NotificationObserver&, const Notification&)> invoke;

    // Handlers come in two shapes: without argument, or taking the notification.
    template <class C>
    static NotificationHandler Of(std::string_view name, void (C::*method)()) {
        return {name,
                [method](NotificationObserver& o, const Notification&) { (static_cast<C&>(o).*method)(); }};
    }
    template <class C>
    static NotificationHandler Of(std::string_view name, void (C::*method)(const Notification&)) {
        return {name, [method](NotificationObserver& o, const Notification& n) {
                    (static_cast<C&>(o).*method)(n);
                }};
    }
};

using NotificationHandlerTable = std::vector<NotificationHandler>;

// Mixed into a component that receives notifications from the NotificationCenter. The component lists
// the handlers it offers once, next to their declarations:
//
//     class CarStateUI : public InitializePlayer, public NotificationObserver {
//     public:
//         void LevelCompleted();                        // hides the dashboard
//         NOTIFICATION_HANDLERS(CarStateUI, LevelCompleted)
//     };
//
// A post named "LevelCompleted" then reaches LevelCompleted() on every such component of an
// observer's object; components that do not list the name are skipped.
class NotificationObserver {
public:
    virtual ~NotificationObserver() = default;
    virtual const NotificationHandlerTable& NotificationHandlers() const = 0;

    // The handler for `name`, or null when this component does not answer it.
    const NotificationHandler* FindNotificationHandler(std::string_view name) const {
        for (const NotificationHandler& h : NotificationHandlers())
            if (h.name == name)
                return &h;
        return nullptr;
    }
};

}  // namespace curbside

#define CURBSIDE_PP_NOTIFICATION_ENTRY(C, method) ::curbside::NotificationHandler::Of<C>(#method, &C::method),

// Inside a class deriving from NotificationObserver: the handler methods it offers, each named like
// the notification it answers.
#define NOTIFICATION_HANDLERS(C, ...)                                                   \
    const ::curbside::NotificationHandlerTable& NotificationHandlers() const override { \
        static const ::curbside::NotificationHandlerTable table{                        \
            ENGINE_FOR_EACH(CURBSIDE_PP_NOTIFICATION_ENTRY, C, __VA_ARGS__)};           \
        return table;                                                                   \
    }
