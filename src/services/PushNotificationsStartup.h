#pragma once
#include "engine/core/Behaviour.h"

namespace curbside {

// Starts the push-notification SDK once its scene starts and asks the player for permission to send
// notifications. The answer is the SDK's business; the game goes on either way.
class PushNotificationsStartup : public engine::Behaviour {
public:
    void Start() override;
};

}  // namespace curbside
