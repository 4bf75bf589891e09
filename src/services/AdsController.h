#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/DateTime.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/sdk/AppOpenAd.h"
#include "engine/sdk/AppStateEventNotifier.h"
#include "engine/sdk/ConsentForm.h"
#include "engine/sdk/ConsentTypes.h"

namespace curbside {

// The game's single front to advertising. It lives from the first scene on and survives every scene
// load: it asks for advertising consent at launch, starts the mediation package with a banner at the
// top, shows an interstitial before a scene is (re)loaded at most once per 30 seconds, shows a
// rewarded video on request (watched to the end, it skips the player to the next level), and keeps
// one app-open advertisement loaded for each return to the foreground. It also keeps the screen awake.
class AdsController : public engine::Behaviour {
public:
    using TimePoint = engine::DateTime::TimePoint;

    // How long a loaded app-open advertisement may be shown.
    static constexpr std::chrono::hours TIMEOUT{4};
    // The least time between the close of one interstitial and the next.
    static constexpr std::chrono::seconds kInterstitialGap{30};

    // The one live controller, or null.
    static AdsController* Instance() { return _instance.get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // --- called by the game ---
    void ShowInterstitialAd();
    void ShowRewardedAd();
    void HideBannerAd();

    // --- the controller's own handlers ---
    void InterstitialClosed(const std::string& advertiser);
    void RewardedAdCompleteMethod(bool completed, const std::string& advertiser);
    void OnConsentInfoUpdated(std::optional<engine::sdk::FormError> error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<engine::sdk::ConsentForm> form,
                           std::optional<engine::sdk::FormError> error);
    void OnShowForm(std::optional<engine::sdk::FormError> error);
    void LoadAd();
    void ShowAd();
    void DestroyAd();
    void LogResponseInfo();
    void OnAppStateChanged(engine::sdk::AppState state);
    void RegisterEventHandlers(engine::sdk::AppOpenAd& ad);

    // --- state, read by tests ---
    TimePoint adShownTime() const { return adShownTime_; }
    TimePoint expireTime() const { return _expireTime; }
    engine::sdk::AppOpenAd* appOpenAd() const { return _appOpenAd.get(); }
    const std::string& adUnitId() const { return _adUnitId; }

    // Whether an interstitial asked for at `now` is shown, the last one having closed at `lastClosed`.
    static bool InterstitialDue(TimePoint lastClosed, TimePoint now) { return now - lastClosed >= kInterstitialGap; }

private:
    // Runs `handler` on this controller if it still exists when an SDK answers.
    template <class F>
    auto Guarded(F handler);

    static inline engine::Ref<AdsController> _instance;
    TimePoint adShownTime_{};
    std::shared_ptr<engine::sdk::ConsentForm> _consentForm;
    std::string _adUnitId;
    TimePoint _expireTime{};
    std::shared_ptr<engine::sdk::AppOpenAd> _appOpenAd;
    engine::EventToken appStateToken_ = 0;
    bool live_ = false;  // this is the instance (not a second copy on its way out)
};

}  // namespace curbside
