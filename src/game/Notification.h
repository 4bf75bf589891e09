#pragma once
#include <any>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace curbside {

// Optional payload of a notification: any values by key.
using NotificationData = std::map<std::string, std::any>;

// One posted notification. The name is also the name of the handler that receives it.
struct Notification {
    engine::Ref<engine::Component> sender;
    std::string name;
    std::optional<NotificationData> data;

    Notification(engine::Component* sender_, std::string name_) : sender(sender_), name(std::move(name_)) {}
    Notification(engine::Component* sender_, std::string name_, NotificationData data_)
        : sender(sender_), name(std::move(name_)), data(std::move(data_)) {}
};

}  // namespace curbside
