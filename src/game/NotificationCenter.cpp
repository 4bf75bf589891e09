/*
 * Routes named notifications to components that subscribed to the name. AddObserver and
 * RemoveObserver edit the lists in notifications; the posting overloads end in one method that
 * walks a copy of the matching list and hands each live observer to Deliver. Deliver then looks
 * for handlers on the observer's whole object, not just on the observer. Handlers run inside the
 * post and may change subscriptions or destroy objects, which is why lists are copied and
 * components are held by Ref.
 */
#include "src/game/NotificationCenter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(NotificationCenter)

NotificationCenter* NotificationCenter::DefaultCenter() {
    // The handle reads null once the center is destroyed, so the next call makes a new one with no
    // subscriptions.
    if (NotificationCenter* c = defaultCenter.get())
        return c;
    engine::GameObject* go = engine::GameObject::Create("Default Notification Center");
    NotificationCenter* c = go->AddComponent<NotificationCenter>();
    defaultCenter = c;
    return c;
}

void NotificationCenter::AddObserver(engine::Component* observer, const std::string& name) {
    AddObserver(observer, name, nullptr);
}

void NotificationCenter::AddObserver(engine::Component* observer, const std::string& name,
                                     engine::Component* /*sender*/) {
    if (name.empty()) {
        engine::Log::Info("Null name specified for notification in AddObserver.");
        return;
    }
    // Indexing creates the list on the first subscription to a name. A component already listed is
    // not added again, so subscribing twice still gives one delivery for that observer.
    auto& list = notifications[name];
    const bool listed = std::any_of(list.begin(), list.end(), [&](const engine::Ref<engine::Component>& r) {
        return r.get() == observer;
    });
    if (!listed)
        list.emplace_back(observer);
}

void NotificationCenter::RemoveObserver(engine::Component* observer, const std::string& name) {
    auto it = notifications.find(name);
    if (it == notifications.end())
        return;
    auto& list = it->second;
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const engine::Ref<engine::Component>& r) { return r.get() == observer; });
    if (found != list.end())
        list.erase(found);
    // Dropping the last observer removes the name too, so a later post logs that no list was
    // found. The cleanup in PostNotification differs: it keeps the emptied list.
    if (list.empty())
        notifications.erase(it);
}

void NotificationCenter::PostNotification(engine::Component* sender, const std::string& name) {
    PostNotification(Notification(sender, name));
}

void NotificationCenter::PostNotification(engine::Component* sender, const std::string& name,
                                          NotificationData data) {
    PostNotification(Notification(sender, name, std::move(data)));
}

void NotificationCenter::PostNotification(const Notification& notification) {
    if (notification.name.empty()) {
        engine::Log::Info("Null name sent to PostNotification.");
        return;
    }
    auto it = notifications.find(notification.name);
    if (it == notifications.end()) {
        engine::Log::Info("Notify list not found in PostNotification: {}", notification.name);
        return;
    }
    // A handler may subscribe or unsubscribe while we walk, so walk a copy of the list.
    const std::vector<engine::Ref<engine::Component>> observers = it->second;
    bool obsolete = false;
    for (const auto& ref : observers) {
        // Resolved only when its turn comes, since an earlier handler in this post may have
        // destroyed the observer. An observer removed from the list during the post but still
        // alive is delivered to, because the copy still holds it.
        engine::Component* observer = ref.get();
        if (!observer) {
            obsolete = true;
            continue;
        }
        Deliver(*observer, notification);
    }
    if (obsolete) {
        // Look the list up again: a handler may have removed the name meanwhile. The name stays
        // registered even when the list ends up empty.
        auto again = notifications.find(notification.name);
        // The earlier iterator is not reused, as erasing a map entry invalidates iterators to it.
        if (again != notifications.end())
            std::erase_if(again->second,
                          [](const engine::Ref<engine::Component>& r) { return r.get() == nullptr; });
    }
}

// Calls matching handlers on every component of the object. If two components of one object both
// subscribe to a name, each handler there runs twice per post, once for each subscription.
void NotificationCenter::Deliver(engine::Component& observer, const Notification& notification) {
    engine::GameObject* go = observer.gameObject();
    if (!go)
        return;
    // Handlers may add or destroy components; hold the ones present now by handle.
    std::vector<engine::Ref<engine::Component>> components;
    components.reserve(go->components().size());
    for (const auto& c : go->components()) components.emplace_back(c.get());
    for (const auto& ref : components) {
        engine::Component* c = ref.get();
        // A cast from null yields null, so a component destroyed by an earlier handler is skipped
        // here together with those that offer no handlers.
        auto* handlerOwner = dynamic_cast<NotificationObserver*>(c);
        if (!handlerOwner)
            continue;
        if (const NotificationHandler* h = handlerOwner->FindNotificationHandler(notification.name))
            h->invoke(*handlerOwner, notification);
    }
}

}  // namespace curbside
