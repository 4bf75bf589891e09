/*
 * Answers ad requests in two stages: checks run at once and may drop the request, then a closure
 * posted to the runtime puts the house ad on the overlay. bannerWanted_ and fullScreenPending_
 * carry state across that gap. The closures keep a raw this and a runtime reference, so both must
 * outlive the queue.
 */
#include "engine/sdk/AdMediation.h"

#include "engine/core/Log.h"
#include "engine/sdk/HouseAds.h"
#include "engine/sdk/SdkOverlay.h"
#include "engine/sdk/SdkRuntime.h"

namespace engine::sdk {

namespace {
using Kind = SdkOverlay::FullScreenKind;
}

// The instance belongs to the current runtime, so it changes if that runtime is replaced.
AdMediation& AdMediation::Instance() {
    return SdkRuntime::Current().mediation();
}

void AdMediation::Initialize() {
    initialized_ = true;
}

void AdMediation::ShowBanner(BannerPosition position, BannerType type) {
    (void)type;  // the house banner comes in one size
    if (!initialized_) {
        Log::Error("[AdMediation] banner requested before the package was initialised");
        return;
    }
    // Only a notice: a bottom request carries on and is shown at the top.
    if (position != BannerPosition::Top)
        Log::Info("[AdMediation] house banners are shown at the top only");
    bannerWanted_ = true;
    SdkRuntime& rt = SdkRuntime::Current();
    if (!rt.script.bannerFill) {
        Log::Info("[AdMediation] no banner available");
        return;
    }
    rt.Post([this, &rt] {
        if (bannerWanted_)  // a hide before it arrived wins
            rt.overlay().ShowBanner(HouseAds::Get().Next());
    });
}

void AdMediation::HideBanner() {
    bannerWanted_ = false;
    SdkRuntime::Current().overlay().HideBanner();
}

// The pending flag covers the time between accepting a request and the overlay showing it; without
// it, two requests in one frame would both pass.
bool AdMediation::FullScreenBusy() const {
    return fullScreenPending_ || SdkRuntime::Current().overlay().fullScreen() != Kind::None;
}

void AdMediation::ShowInterstitial(InterstitialClosed onClosed) {
    // Adapts the callback to the shared path by dropping the completed flag.
    ShowFullScreen(false, [onClosed = std::move(onClosed)](bool, const std::string& advertiser) {
        if (onClosed)
            onClosed(advertiser);
    });
}

void AdMediation::ShowRewardedVideo(RewardedClosed onClosed) {
    ShowFullScreen(true, std::move(onClosed));
}

void AdMediation::ShowFullScreen(bool rewarded, RewardedClosed onClosed) {
    SdkRuntime& rt = SdkRuntime::Current();
    const char* what = rewarded ? "rewarded video" : "interstitial";
    // Each early return below discards onClosed, so callers must not wait on it.
    if (!initialized_) {
        Log::Error("[AdMediation] {} requested before the package was initialised", what);
        return;
    }
    if (FullScreenBusy()) {
        Log::Info("[AdMediation] an advertisement is already on screen; {} not shown", what);
        return;
    }
    if (!(rewarded ? rt.script.rewardedFill : rt.script.interstitialFill)) {
        Log::Info("[AdMediation] no {} available", what);
        return;
    }
    fullScreenPending_ = true;
    // Marked mutable so that the inner std::move really moves the callback; in a const closure it
    // would copy.
    rt.Post([this, &rt, rewarded, onClosed = std::move(onClosed)]() mutable {
        fullScreenPending_ = false;
        const HouseAds& ads = HouseAds::Get();
        const std::string advertiser = ads.advertiser;
        // An interstitial has no countdown; a rewarded video runs the scripted length or the house one.
        float seconds = 0.0f;
        // A negative scripted length means unset, so -1 falls back to the house length while 0 is
        // kept as a real value.
        if (rewarded)
            seconds = rt.script.rewardedSeconds >= 0.0f ? rt.script.rewardedSeconds : ads.rewardedSeconds;
        rt.overlay().ShowFullScreen(
            rewarded ? Kind::Rewarded : Kind::Interstitial, ads.Next(), advertiser, seconds,
            [&rt, advertiser, onClosed = std::move(onClosed)](bool completed) {
                // Posted again so that game code does not run inside the overlay's own close
                // handling.
                rt.Post([completed, advertiser, onClosed] {
                    if (onClosed)
                        onClosed(completed, advertiser);
                });
            },
            nullptr);
    });
}

bool AdMediation::isInterstitialShowing() const {
    return SdkRuntime::Current().overlay().fullScreen() == Kind::Interstitial;
}
bool AdMediation::isRewardedShowing() const {
    return SdkRuntime::Current().overlay().fullScreen() == Kind::Rewarded;
}
bool AdMediation::isBannerShowing() const {
    return SdkRuntime::Current().overlay().bannerVisible();
}

}  // namespace engine::sdk
