#pragma once
#include <functional>
#include <string>

#include "engine/sdk/AdTypes.h"

namespace engine::sdk {

// Stand-in of the ad-mediation package: banner, interstitial and rewarded video, and the user-consent
// flag, all served from the game's own house advertisements. One shared instance per run.
// Completion callbacks arrive on the main thread in a later frame, once the player closed the
// advertisement; an advertisement that is not available shows nothing and never calls back.
class AdMediation {
public:
    using InterstitialClosed = std::function<void(const std::string& advertiser)>;
    using RewardedClosed = std::function<void(bool completed, const std::string& advertiser)>;

    static AdMediation& Instance();

    void Initialize();
    bool initialized() const { return initialized_; }

    // The banner appears a frame later (when one is available); hiding takes it away at once.
    void ShowBanner(BannerPosition position, BannerType type);
    void HideBanner();

    void SetUserConsent(bool consent) { userConsent_ = consent; }
    bool userConsent() const { return userConsent_; }

    // Shown a frame later over everything; a request while a full-screen advertisement is up is
    // ignored, as the real package refuses to stack them.
    void ShowInterstitial(InterstitialClosed onClosed);
    // A video with a countdown: closed before it ran out it reports completed = false.
    void ShowRewardedVideo(RewardedClosed onClosed);

    bool isInterstitialShowing() const;
    bool isRewardedShowing() const;
    bool isBannerShowing() const;

private:
    bool FullScreenBusy() const;
    // The load path of both full-screen formats: the checks, the advertisement a frame later, and the
    // close reported a frame after it (completed: whether a rewarded video's countdown ran out).
    void ShowFullScreen(bool rewarded, RewardedClosed onClosed);

    bool initialized_ = false;
    bool userConsent_ = false;
    bool bannerWanted_ = false;
    bool fullScreenPending_ = false;
};

}  // namespace engine::sdk
