#include "src/player/MobileStickUI.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEventData.h"
#include "src/player/MobileControlRules.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(MobileStickUI)

void MobileStickUI::Start() {
    if (engine::Image* knob = StickIcon.get())
        stickImageRectTR_ = knob->GetComponent<engine::RectTransform>();
    canvas_ = GetComponentInParent<engine::Canvas>();
}

void MobileStickUI::OnInitializePotentialDrag(engine::PointerEventData& eventData) {
    eventData.useDragThreshold = false;
}

void MobileStickUI::OnBeginDrag(engine::PointerEventData&) {
    isPressed_ = true;
}

void MobileStickUI::OnDrag(engine::PointerEventData& eventData) {
    // Drag movement arrives in screen pixels and the knob is placed in the canvas's units: the
    // movement is scaled over, so the knob stays under the finger on every screen size (radius and
    // dead zone are canvas units too).
    const engine::Canvas* canvas = canvas_.get();
    const float scale = canvas && canvas->scaleFactor() > 0.0f ? canvas->scaleFactor() : 1.0f;
    stickPos_ = MobileControlRules::StickMove(stickPos_, eventData.delta * (1.0f / scale), MaxRadius);
    inputValue_ = MobileControlRules::StickValue(stickPos_, DeadZone, MaxRadius);
    PlaceKnob();
}

void MobileStickUI::OnEndDrag(engine::PointerEventData&) {
    isPressed_ = false;
    inputValue_ = {};
    stickPos_ = {};
    PlaceKnob();
}

void MobileStickUI::OnDisable() {
    isPressed_ = false;
    inputValue_ = {};
}

void MobileStickUI::PlaceKnob() {
    if (engine::RectTransform* knob = stickImageRectTR_.get())
        knob->SetAnchoredPosition(stickPos_);
}

}  // namespace curbside
