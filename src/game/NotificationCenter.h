#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/game/Notification.h"
#include "src/game/NotificationObserver.h"

namespace curbside {

// Publish and subscribe by notification name. Observers are components; a post reaches every
// component on an observer's object that offers a handler of that name (see NotificationObserver).
// One default center exists per scene, made on first use; subscriptions die with the scene.
class NotificationCenter : public engine::Component {
public:
    // The default center, made on a new object "Default Notification Center" when there is none.
    static NotificationCenter* DefaultCenter();

    // The sender argument is accepted for symmetry with posting; there is no per-sender filtering.
    void AddObserver(engine::Component* observer, const std::string& name);
    void AddObserver(engine::Component* observer, const std::string& name, engine::Component* sender);
    void RemoveObserver(engine::Component* observer, const std::string& name);

    void PostNotification(engine::Component* sender, const std::string& name);
    void PostNotification(engine::Component* sender, const std::string& name, NotificationData data);
    // Delivers synchronously: every handler has run when this returns.
    void PostNotification(const Notification& notification);

    // Observers by name, in subscription order. A destroyed observer stays listed (reading null)
    // until its name is next posted.
    std::map<std::string, std::vector<engine::Ref<engine::Component>>> notifications;

    static inline engine::Ref<NotificationCenter> defaultCenter;

private:
    static void Deliver(engine::Component& observer, const Notification& notification);
};

}  // namespace curbside
