#pragma once
#include <string>
#include <vector>

namespace engine::sdk {

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };

// Where the consent component believes the device to be. Debug settings can pretend.
enum class DebugGeography { Disabled, EEA, NotEEA };

struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;  ///< pretended geography; Disabled = the real one
    std::vector<std::string> testDeviceHashedIds;               ///< devices the debug settings apply to
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;  ///< the user is under the age of consent
    ConsentDebugSettings debugSettings;
};

struct FormError {
    int ErrorCode = 0;
    std::string Message;
};

const char* ToString(ConsentStatus status);

}  // namespace engine::sdk
