/*
 * Maps a value in a range to the anchors of a fill and a handle, and maps pointer positions back
 * to a value. Changes from setters and pointers pass through Set, which clamps, stores, redraws
 * and then notifies. Presses and drags become a fraction of the track's length, which
 * SetNormalizedValue turns into a value. Direction affects only the mapping between fraction and
 * screen, not the value itself.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Slider)

void Slider::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v("fillRect", fillRect_);
    v("handleRect", handleRect_);
    v("direction", direction_);
    v("minValue", minValue_);
    v("maxValue", maxValue_);
    v("wholeNumbers", wholeNumbers_);
    v("value", value_);
}

void Slider::Awake() {
    Selectable::Awake();
    // Clamps a loaded value directly, without raising the event; OnEnable moves the visuals.
    value_ = Clamp(value_);
}

void Slider::OnEnable() {
    UpdateVisuals();
}

float Slider::Clamp(float v) const {
    // NaN would pass through comparisons unclamped, so non-finite input falls back to the minimum.
    if (!std::isfinite(v))
        v = minValue_;
    // The bounds may be given in reverse, as in a range from 10 down to 0.
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers_)
        v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    float c = Clamp(v);
    bool changed = c != value_;
    value_ = c;
    // The value is stored and the bar moved before listeners run, so they see the new state. The
    // redraw happens even when the value is unchanged, because the range may have moved.
    UpdateVisuals();
    if (changed && notify)
        onValueChanged.SafeInvoke(value_);
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    // Clamps the current value to the new range: with a value of 8, lowering the maximum to 5
    // gives 5 and fires the event.
    Set(value_, true);
}
void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
}
void Slider::SetWholeNumbers(bool v) {
    wholeNumbers_ = v;
    Set(value_, true);
}
void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}
void Slider::SetFillRect(RectTransform* r) {
    fillRect_ = r;
    UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* r) {
    handleRect_ = r;
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // An empty range has no meaningful fraction and would divide by zero.
    if (Mathf::Approximately(minValue_, maxValue_))
        return 0.0f;
    return Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float n) {
    SetValue(Mathf::Lerp(minValue_, maxValue_, n));
}

// Writes anchors along the slider's axis only and keeps those across it. At a fraction of 0.25 the
// fill spans 0 to 0.25 with the handle at 0.25; reversed, the fill spans 0.75 to 1 with the handle
// at 0.75.
void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
    bool reversed = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    int axis = vertical ? 1 : 0;
    auto set = [&](Vector2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
    if (RectTransform* f = fillRect_.get()) {
        Vector2 amin = f->anchorMin(), amax = f->anchorMax();
        set(amin, reversed ? 1.0f - n : 0.0f);
        set(amax, reversed ? 1.0f : n);
        f->SetAnchorMin(amin);
        f->SetAnchorMax(amax);
    }
    if (RectTransform* h = handleRect_.get()) {
        Vector2 amin = h->anchorMin(), amax = h->anchorMax();
        float p = reversed ? 1.0f - n : n;
        set(amin, p);
        set(amax, p);
        h->SetAnchorMin(amin);
        h->SetAnchorMax(amax);
    }
}

// Anchors are fractions of the parent's rectangle, so measuring the pointer in that same parent
// puts the handle under it. The slider's own rectangle is the last resort.
RectTransform* Slider::ClickRect() const {
    if (RectTransform* f = fillRect_.get()) {
        if (RectTransform* p = f->parentRect())
            return p;
    }
    if (RectTransform* h = handleRect_.get()) {
        if (RectTransform* p = h->parentRect())
            return p;
    }
    return GetComponent<RectTransform>();
}

void Slider::UpdateFromPointer(Vector2 screen) {
    RectTransform* area = ClickRect();
    if (!area)
        return;
    Vector2 local;
    if (!area->WorldToLocalPoint(screen, local))
        return;
    Rect r = area->rect();
    bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
    bool reversed = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    float len = vertical ? r.height : r.width;
    if (len <= 0.0f)
        return;
    // The rectangle's origin is its pivot, so its lower edge is subtracted first. On a track from
    // -100 to 100, local x -50 gives 50 / 200 = 0.25. Pointers beyond the ends clamp to 0 or 1.
    float n = Mathf::Clamp01(((vertical ? local.y - r.y : local.x - r.x)) / len);
    SetNormalizedValue(reversed ? 1.0f - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable())
        UpdateFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable())
        UpdateFromPointer(e.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) {
    // Asks for drag events from the first movement, so the handle follows small motions.
    e.useDragThreshold = false;
}

}  // namespace engine
