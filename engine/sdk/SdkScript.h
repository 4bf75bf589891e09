#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/sdk/AdTypes.h"
#include "engine/sdk/CirrusTypes.h"
#include "engine/sdk/ConsentTypes.h"

namespace engine::sdk {

// What the stand-ins answer, so a test can walk every path of the code that uses them: consent
// statuses, load errors, a missing advertisement, an empty inventory. The defaults are what the
// shipped game meets: everything available, the dialogs waiting for the player.
struct SdkScript {
    // --- consent component ---
    DebugGeography deviceGeography = DebugGeography::NotEEA;  ///< where the device is when no debug geography is asked
    std::optional<FormError> consentUpdateError;    ///< the consent-information update fails with this
    std::optional<ConsentStatus> consentStatus;     ///< forces the status the update reports
    std::optional<bool> consentFormAvailable;       ///< forces whether a form is available
    std::optional<FormError> consentFormLoadError;  ///< loading the form fails with this
    std::optional<FormError> consentFormShowError;  ///< showing the form fails with this (no dialog)
    std::optional<bool> consentAnswer;              ///< answers the dialog at once (true = accept)

    // --- ad mediation ---
    bool bannerFill = true;        ///< a banner is available
    bool interstitialFill = true;  ///< an interstitial is available
    bool rewardedFill = true;      ///< a rewarded video is available
    float rewardedSeconds = -1.0f;  ///< length of a rewarded video (s); < 0 takes the house-ad setting

    // --- app-open advertisements ---
    std::optional<LoadAdError> appOpenLoadError;  ///< the load fails with this
    bool appOpenNullAd = false;                   ///< the load reports neither an ad nor an error
    bool appOpenResponseInfo = true;              ///< a loaded ad carries response information
    bool appOpenCanShow = true;                   ///< a loaded ad says it can be shown
    std::optional<AdError> appOpenShowError;      ///< showing fails with this (full-screen content failed)
    std::optional<AdValue> appOpenPaid;           ///< an impression earns this (no paid event when absent)

    // --- app services (read on the checking thread) ---
    std::optional<DependencyStatus> dependencyStatus;  ///< forces the result of the dependency check

    // --- push notifications ---
    std::optional<bool> pushAnswer;  ///< answers the permission prompt at once (true = allow)
};

}  // namespace engine::sdk
