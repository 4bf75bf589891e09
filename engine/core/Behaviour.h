#pragma once
#include "engine/core/Component.h"

namespace engine {

// A component that can be switched on and off. Only an enabled behaviour on an active object gets
// OnEnable, Start and the updates.
class Behaviour : public Component {
public:
    bool enabled() const { return enabledFlag_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
};

}  // namespace engine
