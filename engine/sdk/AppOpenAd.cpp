/*
 * Models one app-open ad from load through show to destroy. Load posts its result, and Show either
 * queues a failure or hands a card to the overlay and queues the opened, impression and optional
 * paid events. Events go through Later, which holds only a weak reference, so neither the queue
 * nor the overlay keeps an ad alive. Ads must therefore be owned by a shared_ptr, as Load creates
 * them; otherwise the weak reference is empty and events vanish.
 */
#include "engine/sdk/AppOpenAd.h"

#include "engine/sdk/HouseAds.h"
#include "engine/sdk/SdkOverlay.h"
#include "engine/sdk/SdkRuntime.h"

namespace engine::sdk {

namespace {
// Incremented before use and only when response info is scripted, so the first id is house-1.
int gServed = 0;  // numbers the responses, for a log that tells one ad from the next
}

void AppOpenAd::Load(const std::string& adUnitId, const AdRequest& request, Loaded onLoaded) {
    (void)request;
    SdkRuntime& rt = SdkRuntime::Current();
    rt.Post([&rt, adUnitId, onLoaded = std::move(onLoaded)] {
        if (!onLoaded)
            return;
        const SdkScript& s = rt.script;
        // A scripted error takes precedence over the empty-id check.
        if (s.appOpenLoadError) {
            onLoaded(nullptr, s.appOpenLoadError);
            return;
        }
        if (adUnitId.empty()) {
            LoadAdError e;
            e.Code = 1;
            e.Message = "Invalid request: the ad unit id is empty.";
            onLoaded(nullptr, e);
            return;
        }
        // Here both ad and error are empty, so a caller has to test the ad pointer and not just
        // the error.
        if (s.appOpenNullAd) {
            onLoaded(nullptr, std::nullopt);
            return;
        }
        auto ad = std::make_shared<AppOpenAd>();
        ad->adUnitId_ = adUnitId;
        ad->canShow_ = s.appOpenCanShow;
        if (s.appOpenResponseInfo)
            ad->response_ = ResponseInfo{"house-" + std::to_string(++gServed), "HouseAdsAdapter"};
        onLoaded(std::move(ad), std::nullopt);
    });
}

bool AppOpenAd::CanShowAd() const {
    return canShow_ && !shown_ && !destroyed_;
}

void AppOpenAd::Later(std::function<void(AppOpenAd&)> raise) {
    std::weak_ptr<AppOpenAd> weak = weak_from_this();
    SdkRuntime::Current().Post([weak, raise = std::move(raise)] {
        // destroyed_ is tested on delivery, so events queued before Destroy are dropped too.
        if (auto ad = weak.lock(); ad && !ad->destroyed_)
            raise(*ad);
    });
}

void AppOpenAd::Show() {
    SdkRuntime& rt = SdkRuntime::Current();
    // The first matching reason wins. An ad refused because another is on screen keeps shown_
    // false and can be tried again.
    std::optional<AdError> refusal;
    if (destroyed_)
        refusal = AdError{3, "The ad has been destroyed."};
    else if (shown_)
        refusal = AdError{4, "The ad has already been shown."};
    else if (rt.script.appOpenShowError)
        refusal = rt.script.appOpenShowError;
    else if (rt.overlay().fullScreen() != SdkOverlay::FullScreenKind::None)
        refusal = AdError{5, "Another advertisement is on screen."};
    if (refusal) {
        Later([e = *refusal](AppOpenAd& ad) { ad.OnAdFullScreenContentFailed.SafeInvoke(e); });
        return;
    }
    shown_ = true;
    const HouseAds& ads = HouseAds::Get();
    std::weak_ptr<AppOpenAd> weak = weak_from_this();
    rt.overlay().ShowFullScreen(
        SdkOverlay::FullScreenKind::AppOpen, ads.Next(), ads.advertiser, 0.0f,
        [weak](bool) {
            // If the owner has released the ad by now, the close is not reported.
            if (auto ad = weak.lock())
                ad->Later([](AppOpenAd& a) { a.OnAdFullScreenContentClosed.SafeInvoke(); });
        },
        [weak] {
            if (auto ad = weak.lock())
                ad->Later([](AppOpenAd& a) { a.OnAdClicked.SafeInvoke(); });
        });
    Later([](AppOpenAd& a) { a.OnAdFullScreenContentOpened.SafeInvoke(); });
    Later([](AppOpenAd& a) { a.OnAdImpressionRecorded.SafeInvoke(); });
    if (rt.script.appOpenPaid)
        Later([value = *rt.script.appOpenPaid](AppOpenAd& a) { a.OnAdPaid.SafeInvoke(value); });
}

void AppOpenAd::Destroy() {
    if (destroyed_)
        return;
    // Set before the card closes, so a close event queued by that is discarded.
    destroyed_ = true;
    // An ad destroyed while on screen takes its card with it.
    SdkOverlay& overlay = SdkRuntime::Current().overlay();
    if (shown_ && overlay.fullScreen() == SdkOverlay::FullScreenKind::AppOpen)
        overlay.CloseFullScreen();
}

}  // namespace engine::sdk
