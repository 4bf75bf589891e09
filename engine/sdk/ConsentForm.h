#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "engine/sdk/ConsentTypes.h"

namespace engine::sdk {

// Stand-in of the consent form: a dialog with accept and decline drawn by the game.
class ConsentForm {
public:
    using Loaded = std::function<void(std::shared_ptr<ConsentForm> form, std::optional<FormError> error)>;
    using Dismissed = std::function<void(std::optional<FormError> error)>;

    // Later frame: the form, or an error (no information update yet, no form available).
    static void Load(Loaded onLoaded);
    // Shows the dialog; `onDismissed` runs in the frame after the player answered.
    void Show(Dismissed onDismissed);
};

}  // namespace engine::sdk
