/*
 * Works out whether the player must be asked for consent and keeps the result for the run. An
 * update combines the requested or device geography, the age flag and the stored answer, then lets
 * script overrides replace the outcome. Loading the form depends on the state written here. The
 * getters return that state without refreshing it, except the acceptance check, which reads the
 * stored answer directly.
 */
#include "engine/sdk/ConsentInformation.h"

#include "engine/core/PlayerPrefs.h"
#include "engine/sdk/ConsentState.h"
#include "engine/sdk/SdkRuntime.h"

namespace engine::sdk {

const char* ToString(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown:
            return "Unknown";
        case ConsentStatus::NotRequired:
            return "NotRequired";
        case ConsentStatus::Required:
            return "Required";
        case ConsentStatus::Obtained:
            return "Obtained";
    }
    return "Unknown";
}

void ConsentInformation::Update(const ConsentRequestParameters& request,
                                std::function<void(std::optional<FormError>)> onUpdated) {
    SdkRuntime& rt = SdkRuntime::Current();
    const DebugGeography asked = request.debugSettings.debugGeography;
    const bool underAge = request.tagForUnderAgeOfConsent;
    rt.Post([&rt, asked, underAge, onUpdated = std::move(onUpdated)] {
        const SdkScript& s = rt.script;
        // A scripted failure leaves the state alone, so what an earlier update found still stands.
        if (s.consentUpdateError) {
            if (onUpdated)
                onUpdated(s.consentUpdateError);
            return;
        }
        ConsentState& c = rt.consent();
        // Asking for NotEEA on a device in EEA gives NotRequired and no form; Disabled leaves the
        // device's own geography in force.
        const DebugGeography where = asked != DebugGeography::Disabled ? asked : s.deviceGeography;
        // Under the age of consent nothing personal is asked for, so there is nothing to ask.
        const bool asks = where == DebugGeography::EEA && !underAge;
        const bool answered = PlayerPrefs::GetInt(kAnswerKey, 0) != 0;
        c.status = !asks ? ConsentStatus::NotRequired : answered ? ConsentStatus::Obtained : ConsentStatus::Required;
        // Stays true after an answer, so the form can be loaded again to change it.
        c.formAvailable = asks;
        if (s.consentStatus)
            c.status = *s.consentStatus;
        if (s.consentFormAvailable)
            c.formAvailable = *s.consentFormAvailable;
        c.updated = true;
        if (onUpdated)
            onUpdated(std::nullopt);
    });
}

ConsentStatus ConsentInformation::GetConsentStatus() {
    return SdkRuntime::Current().consent().status;
}

bool ConsentInformation::IsConsentFormAvailable() {
    return SdkRuntime::Current().consent().formAvailable;
}

bool ConsentInformation::HasAcceptedAnswer() {
    return PlayerPrefs::GetInt(kAnswerKey, 0) == 1;
}

void ConsentInformation::Reset() {
    PlayerPrefs::DeleteKey(kAnswerKey);
    // The run's state goes too, so a form cannot load until another update succeeds.
    ConsentState& c = SdkRuntime::Current().consent();
    c = ConsentState{};
}

}  // namespace engine::sdk
