#pragma once
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A clickable control: a press and release on it raises onClick (when interactable).
class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    void Fields(FieldVisitor& v) { Selectable::Fields(v); }
};

}  // namespace engine
