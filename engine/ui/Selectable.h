#pragma once
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/StructureStamp.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

// Base of the controls (button, slider, drop-down): interactable flag, the pointer-over and pressed
// states, and the look of each state on the target graphic (a colour tint, and optionally a sprite
// per state). Controls inside a CanvasGroup that is not interactable are not interactable either.
class Selectable : public Behaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) {
        interactable_ = v;
        RefreshLook();
    }
    // Own flag and every canvas group above allowing interaction.
    bool IsInteractable() const;

    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    // The new target takes the state's look at the next layout pass.
    void SetTargetGraphic(Graphic* g) {
        targetGraphic_ = g;
        StructureStamp::Bump();
    }
    ColorBlock colors;
    // Optional sprites swapped onto an Image target in those states.
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> disabledSprite;

    State currentState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

    // Applies the current state's look to the target graphic (the canvas calls it at every layout
    // pass, which runs when the interface's structure changed).
    void RefreshLook();

    void Awake() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v);

private:
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    std::shared_ptr<Sprite> normalSprite_;
    bool spriteSwapped_ = false;
};

}  // namespace engine
