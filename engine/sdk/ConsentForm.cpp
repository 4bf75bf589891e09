/*
 * Hands out the ad consent form, shows it and records what the player chose. A form is given only
 * after a consent information update has found one available, so the update has to come first.
 * When shown, the answer comes from the script or the overlay's dialog and passes through one
 * closure that stores it, marks consent as obtained and posts the callback.
 */
#include "engine/sdk/ConsentForm.h"

#include "engine/core/PlayerPrefs.h"
#include "engine/sdk/ConsentInformation.h"
#include "engine/sdk/ConsentState.h"
#include "engine/sdk/SdkOverlay.h"
#include "engine/sdk/SdkRuntime.h"

namespace engine::sdk {

void ConsentForm::Load(Loaded onLoaded) {
    SdkRuntime& rt = SdkRuntime::Current();
    rt.Post([&rt, onLoaded = std::move(onLoaded)] {
        if (!onLoaded)
            return;
        const ConsentState& c = rt.consent();
        // A scripted failure wins over the state, which is read when the posted call runs and not
        // when Load is called.
        if (rt.script.consentFormLoadError)
            onLoaded(nullptr, rt.script.consentFormLoadError);
        else if (!c.updated)
            onLoaded(nullptr, FormError{1, "Consent information has not been updated yet."});
        else if (!c.formAvailable)
            onLoaded(nullptr, FormError{2, "No consent form is available for this user."});
        else
            onLoaded(std::make_shared<ConsentForm>(), std::nullopt);
    });
}

// Neither the consent state nor a stored answer is checked here, so showing the form again asks
// again and overwrites the earlier answer.
void ConsentForm::Show(Dismissed onDismissed) {
    SdkRuntime& rt = SdkRuntime::Current();
    if (const auto& error = rt.script.consentFormShowError) {
        // The error is copied into the closure, so a later change to the script cannot alter it.
        rt.Post([onDismissed = std::move(onDismissed), error = *error] {
            if (onDismissed)
                onDismissed(error);
        });
        return;
    }
    auto finish = [&rt, onDismissed = std::move(onDismissed)](bool accepted) {
        PlayerPrefs::SetInt(ConsentInformation::kAnswerKey, accepted ? 1 : 2);
        rt.consent().status = ConsentStatus::Obtained;
        rt.Post([onDismissed] {
            if (onDismissed)
                onDismissed(std::nullopt);
        });
    };
    if (rt.script.consentAnswer) {
        // A scripted player answers in a later frame, as a real one would.
        rt.Post([finish = std::move(finish), accepted = *rt.script.consentAnswer] { finish(accepted); });
        return;
    }
    rt.overlay().ShowDialog(
        {"Your privacy, your call",
         "Curbside is free because of its ads: a banner, a short break between some levels and videos you "
         "choose to watch to skip a level. With your consent the ads may use data about how you play to "
         "pick what to show. Without it you see as many ads, only less tailored to you.",
         "Accept", "Decline"},
        std::move(finish));
}

}  // namespace engine::sdk
