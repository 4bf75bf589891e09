/*
 * Sorts a component into interface kinds by dynamic_cast, one bit per match, for Of to cache.
 */
#include "engine/ui/UiKinds.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

unsigned char UiKinds::Classify(const Component* c) {
    // Starting from Known keeps the result nonzero for a component matching no kind; Of reads zero
    // as not yet classified.
    unsigned char k = Known;
    if (dynamic_cast<const RectTransform*>(c))
        k |= Rect;
    if (dynamic_cast<const CanvasGroup*>(c))
        k |= Group;
    if (dynamic_cast<const engine::Graphic*>(c))
        k |= Graphic;
    if (dynamic_cast<const engine::Selectable*>(c))
        k |= Selectable;
    if (dynamic_cast<const engine::Canvas*>(c))
        k |= Canvas;
    return k;
}

}  // namespace engine
