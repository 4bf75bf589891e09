#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace curbside {

class OtherExtentions {
public:
    OtherExtentions() = delete;

    // Activates or deactivates the object the component sits on.
    static void SetActive(engine::Component* component, bool value);
    // Puts obj and its whole subtree (depth first, in child order) on one physics layer.
    static void SetLayerRecursively(engine::GameObject* obj, int layer);
};

}  // namespace curbside
