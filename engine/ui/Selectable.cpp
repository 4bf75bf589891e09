/*
 * Tracks whether a pointer is over or pressing a control and turns that into a tint and, on
 * images, a sprite. The pointer handlers and OnDisable change two flags, and RefreshLook derives
 * the state from them and from IsInteractable each time it runs. No state is stored, so a change
 * in a canvas group above shows only once RefreshLook is called again.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/AssetField.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiKinds.h"

namespace engine {

void Selectable::Fields(FieldVisitor& v) {
    v("interactable", interactable_);
    v("targetGraphic", targetGraphic_);
    v("colors", colors);
    v("pressedSprite", pressedSprite);
    v("disabledSprite", disabledSprite);
}

void Selectable::Awake() {
    // A target set beforehand wins; otherwise the graphic on the same object is used.
    if (!targetGraphic_)
        targetGraphic_ = GetComponent<Graphic>();
}

// Walks from this object up to the root, and the first enabled group that forbids interaction
// decides. Disabled groups neither block nor stop the walk.
bool Selectable::IsInteractable() const {
    if (!interactable_)
        return false;
    for (Transform* t = transform(); t; t = t->parent()) {
        bool stop = false;
        for (const auto& c : t->gameObject()->components()) {
            if (!UiKinds::Is(c.get(), UiKinds::Group))
                continue;
            const auto* g = static_cast<const CanvasGroup*>(c.get());
            if (!g->enabled())
                continue;
            if (!g->interactable())
                return false;
            // A flag rather than an immediate exit, so the other groups on this same object are
            // still checked.
            if (g->ignoreParentGroups())
                stop = true;
        }
        if (stop)
            break;
    }
    return true;
}

Selectable::State Selectable::currentState() const {
    if (!IsInteractable())
        return State::Disabled;
    if (pointerDown_ && pointerInside_)
        return State::Pressed;
    // A press dragged off the control still looks pressed until the pointer goes up.
    if (pointerDown_)
        return State::Pressed;
    if (pointerInside_)
        return State::Highlighted;
    return State::Normal;
}

void Selectable::RefreshLook() {
    Graphic* g = targetGraphic_.get();
    if (!g)
        return;
    State s = currentState();
    Color c = colors.normalColor;
    if (s == State::Highlighted)
        c = colors.highlightedColor;
    if (s == State::Pressed)
        c = colors.pressedColor;
    if (s == State::Disabled)
        c = colors.disabledColor;
    c = c * colors.colorMultiplier;
    g->SetTint(c);

    auto* image = dynamic_cast<Image*>(g);
    if (!image)
        return;
    std::shared_ptr<Sprite> want;
    if (s == State::Pressed)
        want = pressedSprite;
    if (s == State::Disabled)
        want = disabledSprite;
    if (want) {
        // Saves the original only on the first swap. Going from pressed straight to disabled would
        // otherwise store the pressed sprite as the normal one.
        if (!spriteSwapped_)
            normalSprite_ = image->sprite();
        spriteSwapped_ = true;
        image->SetSprite(want);
    } else if (spriteSwapped_) {
        image->SetSprite(normalSprite_);
        spriteSwapped_ = false;
    }
}

// Looks change at once, so a control pressed this frame already shows it when drawn.
void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    RefreshLook();
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    RefreshLook();
}
void Selectable::OnPointerDown(PointerEventData&) {
    pointerDown_ = true;
    RefreshLook();
}
void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    RefreshLook();
}

// Clears both flags so that hover or press does not survive until the control is enabled again.
void Selectable::OnDisable() {
    pointerInside_ = false;
    pointerDown_ = false;
    RefreshLook();
}

}  // namespace engine
