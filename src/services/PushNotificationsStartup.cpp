/*
 * Initializes the push SDK with the app id from the service settings, then prompts for permission
 * and ignores the answer.
 */
#include "src/services/PushNotificationsStartup.h"

#include "engine/core/Log.h"
#include "engine/sdk/PushNotifications.h"
#include "src/services/ServicesSettings.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(PushNotificationsStartup)

void PushNotificationsStartup::Start() {
    // Settings may be missing; initialization and the prompt still run.
    auto settings = ServicesSettings::Get();
    engine::sdk::PushNotifications& push = engine::sdk::PushNotifications::Default();
    // In this order, waiting for neither.
    push.Initialize(settings ? settings->PushAppId : std::string());
    push.PromptForPushNotificationsWithUserResponse([](bool) {});
}

}  // namespace curbside
