/*
 * Tracks hover and hold for one button and raises an event on each change. The base class handler
 * runs first in every override, then the flags change, then the event goes out, so a handler
 * already reads the new state. With ReleaseWhenPointerLeaves a hold can end and resume while the
 * finger stays down, and releasedByLeaving_ remembers that case between exit, enter and up.
 */
#include "src/player/ButtonCustom.h"

#include "engine/core/GameObject.h"
#include "engine/ui/PointerEventData.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(ButtonCustom)

bool ButtonCustom::IsHoldingPointer(const engine::PointerEventData& eventData) const {
    // The pointer carries the object it was pressed on, so a second finger that merely passes over
    // a held button is not taken for the holder.
    return eventData.pointerPress.get() == gameObject();
}

void ButtonCustom::OnPointerEnter(engine::PointerEventData& eventData) {
    engine::Button::OnPointerEnter(eventData);
    pointerEnter_ = true;
    OnPointerEnterAction.SafeInvoke();
    if (releasedByLeaving_ && IsHoldingPointer(eventData)) {
        // The finger that held it came back without lifting: hold again.
        releasedByLeaving_ = false;
        engine::Button::OnPointerDown(eventData);
        pressed_ = true;
        OnPointerDownAction.SafeInvoke();
    }
}

void ButtonCustom::OnPointerExit(engine::PointerEventData& eventData) {
    engine::Button::OnPointerExit(eventData);
    pointerEnter_ = false;
    OnPointerExitAction.SafeInvoke();
    if (ReleaseWhenPointerLeaves && pressed_ && IsHoldingPointer(eventData)) {
        // Set so that a return of the same finger resumes the hold and a lift outside does not
        // raise a second up event.
        releasedByLeaving_ = true;
        engine::Button::OnPointerUp(eventData);
        pressed_ = false;
        OnPointerUpAction.SafeInvoke();
    }
}

void ButtonCustom::OnPointerDown(engine::PointerEventData& eventData) {
    engine::Button::OnPointerDown(eventData);
    releasedByLeaving_ = false;
    pressed_ = true;
    OnPointerDownAction.SafeInvoke();
}

void ButtonCustom::OnPointerUp(engine::PointerEventData& eventData) {
    engine::Button::OnPointerUp(eventData);
    // Read before it is cleared. Press, slide off and lift raise down and up once each, the up
    // coming from OnPointerExit.
    const bool alreadyLetGo = releasedByLeaving_;
    releasedByLeaving_ = false;
    pressed_ = false;
    if (!alreadyLetGo)  // it said so when the finger slid off
        OnPointerUpAction.SafeInvoke();
}

void ButtonCustom::OnDisable() {
    engine::Button::OnDisable();
    // Forgetting the slide-off keeps a finger that returns after the button is enabled again from
    // resuming an old hold.
    releasedByLeaving_ = false;
    if (pressed_) {
        pressed_ = false;
        OnPointerUpAction.SafeInvoke();
    }
    if (pointerEnter_) {
        pointerEnter_ = false;
        OnPointerExitAction.SafeInvoke();
    }
}

}  // namespace curbside
