#pragma once
#include <memory>
#include <string>

#include "engine/core/Reflection.h"

namespace curbside {

// The identifiers the outside services issued to the game, kept out of the code: the settings asset
// loaded by the name "ServicesSettings" (content/ServicesSettings.json).
struct ServicesSettings {
    std::string AppOpenAdUnitId;     ///< the app-open ad unit issued by the advertising network
    std::string TestDeviceHashedId;  ///< hashed id of the device the consent debug settings apply to
    std::string PushAppId;           ///< the application id issued by the push-notification service

    ENGINE_FIELDS(AppOpenAdUnitId, TestDeviceHashedId, PushAppId)

    // The shipped settings, or null when the file is missing or broken (its load logged why).
    static std::shared_ptr<const ServicesSettings> Get();
};

}  // namespace curbside
