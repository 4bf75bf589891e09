/*
 * Raises onClick for a delivered click, unless the button is disabled or not interactable.
 */
#include "engine/ui/Button.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Button)

void Button::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable())
        return;
    onClick.SafeInvoke();
}

}  // namespace engine
