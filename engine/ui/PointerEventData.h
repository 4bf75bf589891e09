#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

// The state of one pointer (the mouse, or one finger) as the event system routes it. Handlers
// receive it with every pointer event.
class PointerEventData {
public:
    // The mouse's left button; fingers use their touch's fingerId (0 and up).
    static constexpr int kMouseId = -1;

    int pointerId = kMouseId;
    Vector2 position;                 ///< screen pixels, origin bottom-left, y up
    Vector2 delta;                    ///< movement since the previous frame (pixels)
    Vector2 pressPosition;            ///< where the current press started
    Ref<GameObject> pointerEnter;     ///< object the pointer is over (for touches: while pressed)
    Ref<GameObject> pointerPress;     ///< object that took the press
    Ref<GameObject> rawPointerPress;  ///< object that was hit by the press
    Ref<GameObject> pointerDrag;      ///< object receiving drag events
    Ref<GameObject> lastPress;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<GameObject>> hovered;  ///< every object that received an enter and no exit yet
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0.0f;

    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
};

}  // namespace engine
