#pragma once
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"

namespace curbside {

// The press-and-hold button every on-screen control scheme uses: besides the standard button
// behaviour it keeps whether a pointer is over it and whether it is held, and raises an event on each
// change, which the schemes turn into pedal, steering, handbrake and boost values.
//
// A button that is switched off (its scheme hidden) first lets go: a held button raises its up
// event, a hovered one its exit event, so nothing stays pressed on a hidden scheme.
class ButtonCustom : public engine::Button {
public:
    // A held button also lets go when the finger that holds it slides off, and takes hold again when
    // that finger slides back on before lifting — for pedals, so a thumb that wandered off the
    // throttle does not leave the car at full power.
    bool ReleaseWhenPointerLeaves = false;

    ENGINE_FIELDS_WITH_BASE(engine::Button, ReleaseWhenPointerLeaves)

    bool PointerEnter() const { return pointerEnter_; }
    bool Pressed() const { return pressed_; }

    // The schemes add their handlers here.
    engine::Event<> OnPointerEnterAction;
    engine::Event<> OnPointerExitAction;
    engine::Event<> OnPointerDownAction;
    engine::Event<> OnPointerUpAction;

    void OnPointerEnter(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnDisable() override;

private:
    // The pointer that holds this button (or held it and slid off).
    bool IsHoldingPointer(const engine::PointerEventData& eventData) const;

    bool pointerEnter_ = false;
    bool pressed_ = false;
    bool releasedByLeaving_ = false;  ///< let go on sliding off; the holding finger is still down
};

}  // namespace curbside
