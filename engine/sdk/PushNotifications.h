#pragma once
#include <functional>
#include <string>

namespace engine::sdk {

// Stand-in of the push-notification SDK: initialised with the application id the push service
// issued, it asks the player once for permission to send notifications (a dialog drawn by the game;
// the answer is kept in the persisted store under "PushPermissionAnswer", 1 allowed, 2 refused).
// Nothing is ever delivered: there is no server.
class PushNotifications {
public:
    using Answered = std::function<void(bool accepted)>;

    static PushNotifications& Default();

    // Takes effect a frame later; an empty id is refused with an error line.
    void Initialize(const std::string& appId);
    // Asks once the SDK is initialised; a player who answered before is not asked again and the
    // stored answer is reported. Later frame.
    void PromptForPushNotificationsWithUserResponse(Answered onAnswered);

    bool initialized() const { return initialized_; }
    const std::string& appId() const { return appId_; }

    static constexpr const char* kAnswerKey = "PushPermissionAnswer";

private:
    void Prompt(Answered onAnswered);

    bool initialized_ = false;
    bool initializing_ = false;
    std::string appId_;
};

}  // namespace engine::sdk
