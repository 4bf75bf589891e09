#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace curbside {

// A virtual joystick (for walking on foot): dragging on it moves the knob up to MaxRadius from the
// centre; the output is the knob's offset past a dead zone on each axis, scaled so the largest
// output per axis is MaxRadius − DeadZone over DeadZone + MaxRadius. Let go, the knob returns to the
// centre and the output is zero.
class MobileStickUI : public engine::Behaviour,
                      public engine::IInitializePotentialDragHandler,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
public:
    engine::Ref<engine::Image> StickIcon;  ///< the knob
    float MaxRadius = 200.0f;              ///< knob travel at most (canvas units: pixels at scale 1)
    float DeadZone = 30.0f;                ///< knob travel ignored around the centre (canvas units)

    ENGINE_FIELDS(StickIcon, MaxRadius, DeadZone)

    engine::Vector2 InputValue() const { return inputValue_; }
    bool IsPressed() const { return isPressed_; }
    engine::Vector2 StickPos() const { return stickPos_; }

    void Start() override;
    // The knob follows the finger from its first movement, not after the drag threshold.
    void OnInitializePotentialDrag(engine::PointerEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;
    void OnDisable() override;

private:
    void PlaceKnob();

    engine::Vector2 stickPos_;
    engine::Vector2 inputValue_;
    bool isPressed_ = false;
    engine::Ref<engine::RectTransform> stickImageRectTR_;
    engine::Ref<engine::Canvas> canvas_;  ///< the canvas the stick is drawn on, for its scale
};

}  // namespace curbside
