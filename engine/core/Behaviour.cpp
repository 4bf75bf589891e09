/*
 * Switches a behaviour on or off and passes a real change to Lifecycle; being active also depends
 * on the game object.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"

namespace engine {

void Behaviour::SetEnabled(bool enabled) {
    if (enabledFlag_ == enabled)
        return;
    enabledFlag_ = enabled;
    Lifecycle::Refresh(this);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabledFlag_ && gameObject() && gameObject()->activeInHierarchy();
}

}  // namespace engine
