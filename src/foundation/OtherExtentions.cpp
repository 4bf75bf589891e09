/*
 * Switches a component's object on or off and moves whole subtrees to a layer by recursion; both
 * expect non-null arguments.
 */
#include "src/foundation/OtherExtentions.h"

#include "engine/core/Transform.h"

namespace curbside {

void OtherExtentions::SetActive(engine::Component* component, bool value) {
    component->gameObject()->SetActive(value);
}

void OtherExtentions::SetLayerRecursively(engine::GameObject* obj, int layer) {
    obj->SetLayer(layer);
    engine::Transform* t = obj->transform();
    for (int i = 0; i < t->childCount(); ++i) SetLayerRecursively(t->GetChild(i)->gameObject(), layer);
}

}  // namespace curbside
