#pragma once
#include "engine/sdk/ConsentTypes.h"

namespace engine::sdk {

// What the consent component knows during one run: the status and form availability the last
// information update found.
struct ConsentState {
    bool updated = false;  ///< an information update has succeeded
    ConsentStatus status = ConsentStatus::Unknown;
    bool formAvailable = false;
};

}  // namespace engine::sdk
