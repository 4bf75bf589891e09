#pragma once
#include <functional>
#include <optional>

#include "engine/sdk/ConsentTypes.h"

namespace engine::sdk {

// Stand-in of the consent component's information side. Consent is asked in the European Economic
// Area (real or, with debug settings, pretended); the player's answer is kept in the persisted store
// under "AdConsentAnswer" (1 accepted, 2 declined), so the dialog shows on the first launch only.
class ConsentInformation {
public:
    // Finds the status for these parameters; `onUpdated` gets no error on success. Later frame.
    static void Update(const ConsentRequestParameters& request,
                       std::function<void(std::optional<FormError>)> onUpdated);
    static ConsentStatus GetConsentStatus();
    static bool IsConsentFormAvailable();
    // Whether the player's answer on record is an acceptance. "Obtained" only says an answer was
    // given; a decline is an answer too.
    static bool HasAcceptedAnswer();
    // Forgets the stored answer, so the next launch asks again (privacy options, tests).
    static void Reset();

    static constexpr const char* kAnswerKey = "AdConsentAnswer";
};

}  // namespace engine::sdk
