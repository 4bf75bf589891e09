/*
 * Gives drawn elements their rectangle, their canvas and the fields they share.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

namespace engine {

void Graphic::Awake() {
    // Guarantees a rectangle for rectTransform() to find.
    if (!GetComponent<RectTransform>())
        gameObject()->AddComponent<RectTransform>();
}

RectTransform* Graphic::rectTransform() const {
    return UiKinds::Find<RectTransform>(gameObject(), UiKinds::Rect);
}

Canvas* Graphic::canvas() const {
    return GetComponentInParent<Canvas>(true);
}

// tint_ is not visited: it belongs to a control's current state.
void Graphic::Fields(FieldVisitor& v) {
    v("color", color_);
    v("raycastTarget", raycastTarget_);
}

}  // namespace engine
