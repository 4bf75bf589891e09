#include "engine/sdk/AdMediation.h"

#include "engine/core/Log.h"
#include "engine/sdk/HouseAds.h"
#include "engine/sdk/SdkOverlay.h"
#include "engine/sdk/SdkRuntime.h"

namespace engine::sdk {

namespace {
using Kind = SdkOverlay::FullScreenKind;
}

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

bool AdMediation::FullScreenBusy() const {
    return fullScreenPending_ || SdkRuntime::Current().overlay().fullScreen() != Kind::None;
}

void AdMediation::ShowInterstitial(InterstitialClosed onClosed) {
    SdkRuntime& rt = SdkRuntime::Current();
    if (!initialized_) {
        Log::Error("[AdMediation] interstitial requested before the package was initialised");
        return;
    }
    if (FullScreenBusy()) {
        Log::Info("[AdMediation] an advertisement is already on screen; interstitial not shown");
        return;
    }
    if (!rt.script.interstitialFill) {
        Log::Info("[AdMediation] no interstitial available");
        return;
    }
    fullScreenPending_ = true;
    rt.Post([this, &rt, onClosed = std::move(onClosed)]() mutable {
        fullScreenPending_ = false;
        const HouseAds& ads = HouseAds::Get();
        const std::string advertiser = ads.advertiser;
        rt.overlay().ShowFullScreen(
            Kind::Interstitial, ads.Next(), advertiser, 0.0f,
            [&rt, advertiser, onClosed = std::move(onClosed)](bool) {
                rt.Post([advertiser, onClosed] {
                    if (onClosed)
                        onClosed(advertiser);
                });
            },
            nullptr);
    });
}

void AdMediation::ShowRewardedVideo(RewardedClosed onClosed) {
    SdkRuntime& rt = SdkRuntime::Current();
    if (!initialized_) {
        Log::Error("[AdMediation] rewarded video requested before the package was initialised");
        return;
    }
    if (FullScreenBusy()) {
        Log::Info("[AdMediation] an advertisement is already on screen; rewarded video not shown");
        return;
    }
    if (!rt.script.rewardedFill) {
        Log::Info("[AdMediation] no rewarded video available");
        return;
    }
    fullScreenPending_ = true;
    rt.Post([this, &rt, onClosed = std::move(onClosed)]() mutable {
        fullScreenPending_ = false;
        const HouseAds& ads = HouseAds::Get();
        const std::string advertiser = ads.advertiser;
        const float seconds = rt.script.rewardedSeconds >= 0.0f ? rt.script.rewardedSeconds : ads.rewardedSeconds;
        rt.overlay().ShowFullScreen(
            Kind::Rewarded, ads.Next(), advertiser, seconds,
            [&rt, advertiser, onClosed = std::move(onClosed)](bool completed) {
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
