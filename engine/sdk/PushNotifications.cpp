/*
 * Starts the push SDK and gets the player's permission answer. Initialize only queues the start,
 * and a prompt made before it has run posts itself again until it has. The answer then comes from
 * the store, the script or the overlay's dialog, in that order, and leaves by one closure that
 * stores it and posts the callback.
 */
#include "engine/sdk/PushNotifications.h"

#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/sdk/SdkOverlay.h"
#include "engine/sdk/SdkRuntime.h"

namespace engine::sdk {

PushNotifications& PushNotifications::Default() {
    return SdkRuntime::Current().push();
}

void PushNotifications::Initialize(const std::string& appId) {
    if (appId.empty()) {
        Log::Error("[Push] not initialised: the application id is empty");
        return;
    }
    // Set at once, so a prompt in the same frame can tell a pending start from one never
    // requested.
    initializing_ = true;
    SdkRuntime::Current().Post([this, appId] {
        appId_ = appId;
        initialized_ = true;
        initializing_ = false;
    });
}

void PushNotifications::PromptForPushNotificationsWithUserResponse(Answered onAnswered) {
    // The prompt asked for right after Initialize waits for it, as the real SDK queues it.
    SdkRuntime::Current().Post([this, onAnswered = std::move(onAnswered)]() mutable {
        if (!initialized_) {
            if (!initializing_)
                Log::Error("[Push] permission prompt before the SDK was initialised");
            else
                PromptForPushNotificationsWithUserResponse(std::move(onAnswered));
            return;
        }
        Prompt(std::move(onAnswered));
    });
}

void PushNotifications::Prompt(Answered onAnswered) {
    SdkRuntime& rt = SdkRuntime::Current();
    auto answer = [&rt, onAnswered = std::move(onAnswered)](bool accepted) {
        // Using 1 and 2 leaves 0 to mean never answered, which the lookup below relies on.
        PlayerPrefs::SetInt(kAnswerKey, accepted ? 1 : 2);
        rt.Post([onAnswered, accepted] {
            if (onAnswered)
                onAnswered(accepted);
        });
    };
    if (const int stored = PlayerPrefs::GetInt(kAnswerKey, 0); stored != 0) {
        // A stored answer is written back unchanged, and its callback is posted like a fresh one.
        answer(stored == 1);
        return;
    }
    if (rt.script.pushAnswer) {
        answer(*rt.script.pushAnswer);
        return;
    }
    rt.overlay().ShowDialog({"Stay in the loop?",
                             "Curbside can let you know when new levels and cars are in the garage. "
                             "No more than one notification a week.",
                             "Allow", "Not now"},
                            std::move(answer));
}

}  // namespace engine::sdk
