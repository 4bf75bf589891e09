/*
 * Runs consent, mediation and app-open advertising from one persistent object, mostly in SDK
 * callbacks that reach it through a Ref. Awake settles which copy is live and subscribes to app
 * state changes; Start then asks for consent, starts the mediation and loads the first app-open
 * ad. That ad moves in a loop: LoadAd stores it with an expiry time, a return to the foreground
 * calls ShowAd, and closing it, failing to open it or finding it not ready leads to the next
 * LoadAd.
 */
#include "src/services/AdsController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Screen.h"
#include "engine/sdk/AdMediation.h"
#include "engine/sdk/ConsentInformation.h"
#include "engine/sdk/SdkRuntime.h"
#include "src/game/GameController.h"
#include "src/services/ServicesSettings.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(AdsController)

using engine::DateTime;
using engine::Log;
namespace sdk = engine::sdk;

// Wraps a member function in a callable that holds a Ref instead of a raw this; an answer that
// comes too late is dropped silently. The return type is deduced, so this definition must stay
// above its first use in the file.
template <class F>
auto AdsController::Guarded(F handler) {
    // SDK answers arrive frames later; the controller may be gone by then (the game shutting down).
    return [self = engine::Ref<AdsController>(this), handler](auto&&... args) {
        if (AdsController* c = self.get())
            (c->*handler)(std::forward<decltype(args)>(args)...);
    };
}

// ---- creation --------------------------------------------------------------------------------------

void AdsController::Awake() {
    // 1.
    if (AdsController* other = _instance.get(); other && other != this) {
        // This copy returns with live_ still false, which makes its Start and OnDestroy do
        // nothing. Without that, a duplicate would start the SDK flows a second time.
        engine::Destroy(gameObject());
        return;
    }
    // 2.
    _instance = this;
    live_ = true;
    engine::DontDestroyOnLoad(gameObject());
    // So the first interstitial request is accepted.
    adShownTime_ = DateTime::Now() - std::chrono::seconds(1000);
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    // The token is kept because OnDestroy needs it to unsubscribe.
    appStateToken_ = sdk::AppStateEventNotifier::AppStateChanged().Subscribe(Guarded(&AdsController::OnAppStateChanged));
    if (auto settings = ServicesSettings::Get())
        _adUnitId = settings->AppOpenAdUnitId;
}

void AdsController::Start() {
    if (!live_)
        return;
    // 1. Consent is asked as in the European Economic Area on the listed test device.
    sdk::ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = false;
    request.debugSettings.debugGeography = sdk::DebugGeography::EEA;
    if (auto settings = ServicesSettings::Get(); settings && !settings->TestDeviceHashedId.empty())
        request.debugSettings.testDeviceHashedIds.push_back(settings->TestDeviceHashedId);
    // The answer continues through OnConsentInfoUpdated, LoadConsentForm and OnLoadConsentForm,
    // each step starting the next.
    sdk::ConsentInformation::Update(request, Guarded(&AdsController::OnConsentInfoUpdated));
    // 2. Neither waits for the consent flow.
    sdk::AdMediation& mediation = sdk::AdMediation::Instance();
    // The mediation is initialized before the banner is requested from it.
    mediation.Initialize();
    mediation.ShowBanner(sdk::BannerPosition::Top, sdk::BannerType::Banner);
    // 3.
    LoadAd();
}

void AdsController::OnDestroy() {
    if (!live_)
        return;
    // The SDK may already be gone when the whole game shuts down; then there is nothing to leave.
    if (sdk::SdkRuntime* rt = sdk::SdkRuntime::Find())
        rt->appStateChanged().Unsubscribe(appStateToken_);
    appStateToken_ = 0;
    // Turns a repeated OnDestroy into a no-op.
    live_ = false;
}

// ---- consent ---------------------------------------------------------------------------------------

void AdsController::OnConsentInfoUpdated(std::optional<sdk::FormError> error) {
    // An error ends the consent chain here, and so does having no form available below; on both
    // paths SetUserConsent is not called.
    if (error) {
        Log::Error("{}", error->Message);
        return;
    }
    if (sdk::ConsentInformation::IsConsentFormAvailable())
        LoadConsentForm();
}

void AdsController::LoadConsentForm() {
    sdk::ConsentForm::Load(Guarded(&AdsController::OnLoadConsentForm));
}

void AdsController::OnLoadConsentForm(std::shared_ptr<sdk::ConsentForm> form, std::optional<sdk::FormError> error) {
    if (error) {
        Log::Error("{}", error->Message);
        return;
    }
    // Kept in a member so the form outlives this callback while it is on screen.
    _consentForm = std::move(form);
    if (sdk::ConsentInformation::GetConsentStatus() == sdk::ConsentStatus::Required && _consentForm)
        _consentForm->Show(Guarded(&AdsController::OnShowForm));
    // Read right after asking for the form, before the player answered it: a first launch grants
    // nothing here, a later one (answer on record) does. "Obtained" means the player answered, and a
    // decline is an answer: telling the mediation the player consented after a decline would be
    // false, so an obtained status grants consent only when the answer was an acceptance.
    const sdk::ConsentStatus status = sdk::ConsentInformation::GetConsentStatus();
    // In the remaining cases, an unanswered or a declined form, no call is made and the
    // mediation's consent setting is left as it was.
    if (status == sdk::ConsentStatus::NotRequired ||
        (status == sdk::ConsentStatus::Obtained && sdk::ConsentInformation::HasAcceptedAnswer()))
        sdk::AdMediation::Instance().SetUserConsent(true);
}

void AdsController::OnShowForm(std::optional<sdk::FormError> error) {
    if (error)
        Log::Error("{}", error->Message);
}

// ---- interstitial and rewarded ---------------------------------------------------------------------

void AdsController::ShowInterstitialAd() {
    // A request that comes too early is dropped, not queued: after a close at 12:00:00, one at
    // 12:00:29 does nothing and one at 12:00:30 goes through.
    if (!InterstitialDue(adShownTime_, DateTime::Now()))
        return;
    sdk::AdMediation::Instance().ShowInterstitial(Guarded(&AdsController::InterstitialClosed));
}

void AdsController::InterstitialClosed(const std::string& advertiser) {
    Log::Info("Interstitial closed from: {} -> Resume Game ", advertiser);
    // Stamped at the close and not at the request, so the time spent watching does not count
    // towards the gap.
    adShownTime_ = DateTime::Now();
}

void AdsController::ShowRewardedAd() {
    sdk::AdMediation::Instance().ShowRewardedVideo(Guarded(&AdsController::RewardedAdCompleteMethod));
}

void AdsController::RewardedAdCompleteMethod(bool completed, const std::string& advertiser) {
    Log::Info("Closed rewarded from: {} -> Completed {}", advertiser, completed ? "True" : "False");
    if (!completed)
        return;
    const char* key = GameController::kCurrentLevelKey;
    // A missing key reads as level 1, so the first reward stores 2. The new level is saved before
    // the scene reloads, so the reloaded scene can already read it.
    engine::PlayerPrefs::SetInt(key, engine::PlayerPrefs::GetInt(key, 1) + 1);
    engine::Scene& scene = engine::SceneManager::GetActiveScene();
    // A negative index cannot select a scene, so such a scene is reloaded by name.
    if (scene.buildIndex() >= 0)
        engine::SceneManager::LoadScene(scene.buildIndex());
    else
        engine::SceneManager::LoadScene(scene.name());
}

void AdsController::HideBannerAd() {
    sdk::AdMediation::Instance().HideBanner();
}

// ---- app-open advertisement ------------------------------------------------------------------------

void AdsController::LoadAd() {
    // The old ad is released first, so none is held until the load answers.
    DestroyAd();
    Log::Info("Loading app open ad.");
    sdk::AppOpenAd::Load(_adUnitId, sdk::AdRequest{},
                         [self = engine::Ref<AdsController>(this)](std::shared_ptr<sdk::AppOpenAd> ad,
                                                                   std::optional<sdk::LoadAdError> error) {
                             AdsController* c = self.get();
                             if (!c)
                                 return;
                             // A failed load is not retried here; the next ShowAd finds no ad and
                             // calls LoadAd again.
                             if (error) {
                                 Log::Error("App open ad failed to load an ad with error : {}", error->GetMessage());
                                 return;
                             }
                             if (!ad) {
                                 Log::Error("Unexpected error: App open ad load event fired with  null ad and null error.");
                                 return;
                             }
                             // Read before the move below, which leaves the local pointer empty;
                             // for the same reason the handlers are registered through the member.
                             const sdk::ResponseInfo* info = ad->GetResponseInfo();
                             Log::Info("App open ad loaded with response : {}", info ? info->ToString() : std::string());
                             c->_appOpenAd = std::move(ad);
                             // The lifetime counts from the moment of loading: an ad loaded at
                             // 09:00 can be shown until just before 13:00.
                             c->_expireTime = DateTime::Now() + TIMEOUT;
                             c->RegisterEventHandlers(*c->_appOpenAd);
                         });
}

void AdsController::ShowAd() {
    // An expired ad takes the same branch as a missing one, and LoadAd then destroys it before
    // asking for another.
    if (_appOpenAd && _appOpenAd->CanShowAd() && DateTime::Now() < _expireTime) {
        Log::Info("Showing app open ad.");
        _appOpenAd->Show();
    } else {
        Log::Error("App open ad is not ready yet.");
        LoadAd();
    }
}

// Does nothing when no ad is held, as on the first LoadAd. Otherwise the SDK's own Destroy runs
// before the pointer is let go.
void AdsController::DestroyAd() {
    if (!_appOpenAd)
        return;
    Log::Info("Destroying app open ad.");
    _appOpenAd->Destroy();
    _appOpenAd.reset();
}

void AdsController::LogResponseInfo() {
    if (_appOpenAd)
        if (const sdk::ResponseInfo* info = _appOpenAd->GetResponseInfo())
            Log::Info("{}", info->ToString());
}

// The subscriptions belong to the ad object, so this has to run again for each newly loaded ad.
void AdsController::RegisterEventHandlers(sdk::AppOpenAd& ad) {
    ad.OnAdPaid.Subscribe([](sdk::AdValue value) {
        Log::Info("App open ad paid {0} {1}.", value.Value, value.CurrencyCode);
    });
    ad.OnAdImpressionRecorded.Subscribe([] { Log::Info("App open ad recorded an impression."); });
    ad.OnAdClicked.Subscribe([] { Log::Info("App open ad was clicked."); });
    ad.OnAdFullScreenContentOpened.Subscribe([] { Log::Info("App open ad full screen content opened."); });
    // A shown ad is spent, so closing it starts loading the one for the next return to the
    // foreground.
    ad.OnAdFullScreenContentClosed.Subscribe([self = engine::Ref<AdsController>(this)] {
        Log::Info("App open ad full screen content closed.");
        if (AdsController* c = self.get())
            c->LoadAd();
    });
    // A failed opening also replaces the ad, so the next foreground return does not try the same
    // one again.
    ad.OnAdFullScreenContentFailed.Subscribe([self = engine::Ref<AdsController>(this)](std::optional<sdk::AdError> error) {
        Log::Error("App open ad failed to open full screen content with error : {}",
                   error ? error->GetMessage() : std::string());
        if (AdsController* c = self.get())
            c->LoadAd();
    });
}

// Other states are only logged. A foreground return with no ad ready shows nothing and starts a
// load instead.
void AdsController::OnAppStateChanged(sdk::AppState state) {
    Log::Info("App State changed to : {}", sdk::ToString(state));
    if (state == sdk::AppState::Foreground)
        ShowAd();
}

}  // namespace curbside
