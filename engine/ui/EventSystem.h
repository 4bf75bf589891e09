#pragma once
#include <map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

class Canvas;

class InputSystem;

// Routes the mouse and every finger to the interface: enter and exit as the pointer moves over
// elements, down / up / click on press and release, begin-drag / drag / end-drag while a pressed
// pointer moves. Each pointer is followed on its own, so two fingers can hold two pedals. Events go
// to the top-most element under the pointer (the last drawn, on the highest canvas) and bubble up
// to the nearest ancestor that handles them; a canvas group with blocksRaycasts off hides its
// subtree from hit tests.
//
// Fingers behave like on a phone: a finger enters what it touches when it lands, exits when it
// lifts, and moves its enter/exit along as it slides. The mouse also hovers. In mobile mode on a
// desktop the mouse is only seen as its emulated finger.
class EventSystem : public Behaviour {
public:
    // The enabled event system (the most recently enabled one), or null.
    static EventSystem* current();

    // Pointer travel (pixels) before a press becomes a drag.
    int pixelDragThreshold = 10;

    // Handles this frame's pointers. The interface system calls it once per frame, after input.
    void Process(const InputSystem& input);

    // Every interface element under the screen point, top-most first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
    std::vector<RaycastResult> RaycastAll(Vector2 screenPoint) const;
    // Whether the pointer (the mouse by default, or a finger id) is over an interface element.
    bool IsPointerOverGameObject(int pointerId = PointerEventData::kMouseId) const;
    // The pointer's routing state, null when the pointer is not known (a lifted finger).
    const PointerEventData* GetPointerData(int pointerId) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v);

private:
    struct PointerInput {
        Vector2 position, delta;
        bool pressed = false, released = false;
        bool isTouch = false;
    };
    void ProcessPointer(PointerEventData& data, const PointerInput& in);
    void ProcessPress(PointerEventData& data, GameObject* hit);
    void ProcessRelease(PointerEventData& data, GameObject* hit, bool isTouch);
    void ProcessMove(PointerEventData& data, GameObject* hit);
    void ProcessDrag(PointerEventData& data);
    void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter);

    void Hit(const PointerEventData& eventData, std::vector<RaycastResult>& results, bool layout) const;

    std::map<int, PointerEventData> pointers_;
    // Kept from frame to frame so routing a frame allocates nothing.
    std::vector<Canvas*> layoutRoots_;
    mutable std::vector<Canvas*> hitRoots_;
    std::vector<RaycastResult> hits_;
    bool inProcess_ = false;
    float time_ = 0.0f;
};

}  // namespace engine
