#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/sdk/HouseAds.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine::sdk {

// What the player sees of the stand-in SDKs, drawn by the game over everything else: the banner strip
// at the top, a full-screen advertisement (interstitial, rewarded video with its countdown, app-open
// card) with a close button, and a two-button dialog (consent, notification permission). It lives in
// the persistent scene, so an advertisement stays up while the scene behind it changes.
//
// Object names, for clicks in tests: "SDK Overlay/Banner", "SDK Overlay/FullScreen/Card/Close",
// "SDK Overlay/FullScreen/Card/Action", "SDK Overlay/Dialog/Box/Accept", "SDK Overlay/Dialog/Box/Decline".
class SdkOverlay {
public:
    enum class FullScreenKind { None, Interstitial, Rewarded, AppOpen };
    struct DialogView {
        std::string title;
        std::string body;
        std::string accept;
        std::string decline;
    };

    SdkOverlay() = default;
    SdkOverlay(const SdkOverlay&) = delete;
    SdkOverlay& operator=(const SdkOverlay&) = delete;

    // --- banner ---
    void ShowBanner(const HouseAdCard& card);
    void HideBanner();
    bool bannerVisible() const;

    // --- full-screen advertisement ---
    // `seconds` > 0 makes it a video with a countdown. `onClose(completed)` runs when the close button
    // is pressed: completed is whether the countdown had run out. `onAction` runs on a press of the
    // card's button, which then closes it; without one the card has no button.
    void ShowFullScreen(FullScreenKind kind, const HouseAdCard& card, const std::string& advertiser,
                        float seconds, std::function<void(bool completed)> onClose,
                        std::function<void()> onAction);
    FullScreenKind fullScreen() const { return kind_; }
    // As the buttons do.
    void CloseFullScreen();
    void PressFullScreenAction();
    // Seconds left of a rewarded video's countdown (0 once watched to the end).
    float countdownRemaining() const { return remaining_; }

    // --- dialog ---
    // A dialog asked for while another is open waits its turn.
    void ShowDialog(DialogView view, std::function<void(bool accepted)> onAnswer);
    bool dialogVisible() const { return !dialogs_.empty(); }
    std::string dialogTitle() const { return dialogs_.empty() ? std::string() : dialogs_.front().view.title; }
    // As the accept or decline button does.
    void AnswerDialog(bool accepted);

    // Advances the countdown by unscaled frame time (a paused game does not stop a video).
    void Tick(float unscaledDeltaTime);

    GameObject* root() const { return root_.get(); }

private:
    struct QueuedDialog {
        DialogView view;
        std::function<void(bool)> onAnswer;
    };

    void EnsureBuilt();
    void Build();
    void BuildBanner(GameObject* canvas);
    void BuildFullScreen(GameObject* canvas);
    void BuildDialog(GameObject* canvas);
    void PresentDialog();
    void RefreshCountdown();

    Ref<GameObject> root_;
    Ref<GameObject> banner_;
    Ref<Image> bannerAccent_;
    Ref<Text> bannerTitle_;
    Ref<Text> bannerLine_;

    Ref<GameObject> fullScreen_;
    Ref<Image> cardStripe_;
    Ref<Image> actionImage_;
    Ref<Text> kindLabel_;
    Ref<Text> advertiserLabel_;
    Ref<Text> cardTitle_;
    Ref<Text> cardLine_;
    Ref<Text> actionLabel_;
    Ref<Text> closeLabel_;
    Ref<Text> countdown_;
    Ref<GameObject> progress_;
    Ref<Image> progressFill_;

    Ref<GameObject> dialog_;
    Ref<Text> dialogTitle_;
    Ref<Text> dialogBody_;
    Ref<Text> acceptLabel_;
    Ref<Text> declineLabel_;

    FullScreenKind kind_ = FullScreenKind::None;
    float duration_ = 0.0f;
    float remaining_ = 0.0f;
    int shownSecond_ = -1;
    std::function<void(bool)> onClose_;
    std::function<void()> onAction_;
    std::vector<QueuedDialog> dialogs_;
};

}  // namespace engine::sdk
