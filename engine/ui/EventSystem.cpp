/*
 * Turns touches and mouse state into enter, exit, press, click and drag calls on interface
 * objects. Each frame Process lays out the canvases and hands one PointerInput per pointer to
 * ProcessPointer, which hit-tests the position and runs the press, release, move and drag steps.
 * What a press decides is kept in that pointer's record in pointers_, and the later steps read it
 * from there, so ProcessPress must come before ProcessRelease and ProcessDrag.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(EventSystem)

namespace {
// Enabled systems in the order they were enabled, the newest last. Being a local static, the list
// is built on first use, whatever the start-up order of other statics.
std::vector<EventSystem*>& Live() {
    static std::vector<EventSystem*> live;
    return live;
}

bool Contains(const std::vector<Ref<GameObject>>& list, const GameObject* g) {
    return std::any_of(list.begin(), list.end(), [&](const Ref<GameObject>& r) { return r.get() == g; });
}

// The nearest object that is an ancestor of (or equal to) both.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    // Tries each ancestor of a, nearest first, against the whole chain of b. If either is null the
    // result is null, and the caller's walks then run up to the root.
    for (GameObject* x = a; x; x = x->ParentObject()) {
        for (GameObject* y = b; y; y = y->ParentObject()) {
            if (x == y)
                return x;
        }
    }
    return nullptr;
}
}  // namespace

void EventSystem::Fields(FieldVisitor& v) {
    v("pixelDragThreshold", pixelDragThreshold);
}

EventSystem* EventSystem::current() {
    auto& l = Live();
    return l.empty() ? nullptr : l.back();
}

void EventSystem::OnEnable() {
    auto& l = Live();
    // Removing first keeps one entry per system and moves a system that is enabled again to the
    // back, where current() looks.
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    l.push_back(this);
}

void EventSystem::OnDisable() {
    auto& l = Live();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    // Whatever was hovered or held is let go, so no control stays pressed.
    for (auto& [id, data] : pointers_) {
        // The press ends with an up event but no click, since nobody lifted the pointer over the
        // control.
        if (GameObject* p = data.pointerPress.get())
            ExecuteEvents::Execute<IPointerUpHandler>(p, data, &IPointerUpHandler::OnPointerUp);
        if (data.dragging) {
            if (GameObject* d = data.pointerDrag.get())
                ExecuteEvents::Execute<IEndDragHandler>(d, data, &IEndDragHandler::OnEndDrag);
        }
        HandlePointerExitAndEnter(data, nullptr);
    }
    // With the records gone, pointers seen after enabling again start afresh, without an old press
    // or hover.
    pointers_.clear();
}

void EventSystem::OnDestroy() {
    auto& l = Live();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

// ---- hit testing ----------------------------------------------------------------------------------

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    // Inside Process the canvases are already laid out for the frame, so only queries from outside
    // it pay for a layout here.
    Hit(eventData, results, /*layout=*/!inProcess_);
}

void EventSystem::Hit(const PointerEventData& eventData, std::vector<RaycastResult>& results,
                      bool layout) const {
    results.clear();
    // A separate buffer from layoutRoots_, so a hit test does not rewrite the list Process fills.
    std::vector<Canvas*>& roots = hitRoots_;
    Canvas::SortedRoots(roots);
    int w = Screen::width(), h = Screen::height();
    // Top-most canvas first; inside a canvas, the last drawn element first.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        Canvas* c = *it;
        // World-space canvases are scene labels; they take no pointer input.
        if (c->renderMode() != Canvas::RenderMode::ScreenSpaceOverlay)
            continue;
        if (layout)
            c->UpdateLayout(w, h);
        const auto& items = c->items();
        // The index is signed so the countdown can end at -1; an empty canvas starts there and is
        // skipped.
        for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
            const CanvasItem& item = items[static_cast<size_t>(i)];
            Graphic* g = item.graphic;
            if (!g || !item.blocksRaycasts || !g->raycastTarget())
                continue;
            RectTransform* rt = g->rectTransform();
            if (!rt || !rt->ContainsWorldPoint(eventData.position))
                continue;
            RaycastResult r;
            r.gameObject = g->gameObject();
            r.graphic = g;
            r.screenPosition = eventData.position;
            r.sortingOrder = c->sortingOrder();
            // The position in draw order: within one canvas a larger depth is nearer the front.
            r.depth = i;
            results.push_back(std::move(r));
        }
    }
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) const {
    PointerEventData d;
    d.position = screenPoint;
    std::vector<RaycastResult> r;
    RaycastAll(d, r);
    return r;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* d = GetPointerData(pointerId);
    // Answers from the last routed hover rather than a new hit test; an unknown pointer gives
    // false.
    return d && d->pointerEnter.get() != nullptr;
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

// ---- routing --------------------------------------------------------------------------------------

void EventSystem::Process(const InputSystem& input) {
    // One unscaled time stamp serves the whole frame, so slowing or pausing game time does not
    // stretch the double-click window.
    time_ = Time::unscaledTime();
    // Lay the canvases out once; handlers that change the interface are seen by the next frame's
    // hit tests, as in any frame-based toolkit.
    int w = Screen::width(), h = Screen::height();
    Canvas::SortedRoots(layoutRoots_);
    for (Canvas* c : layoutRoots_) c->UpdateLayout(w, h);
    inProcess_ = true;
    struct Reset {
        bool& flag;
        // Runs on scope exit, so the flag is cleared even if a handler throws.
        ~Reset() { flag = false; }
    } reset{inProcess_};
    for (const Touch& t : input.touches()) {
        PointerInput in;
        in.position = t.position;
        in.delta = t.deltaPosition;
        in.pressed = t.phase == TouchPhase::Began;
        in.released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        in.isTouch = true;
        // Keeps the existing record of a finger already down, so its press, drag and hover carry
        // over from the last frame.
        auto [it, created] = pointers_.try_emplace(t.fingerId);
        PointerEventData& data = it->second;
        if (created)
            data.pointerId = t.fingerId;
        ProcessPointer(data, in);
        if (in.released)
            pointers_.erase(t.fingerId);
    }
    // A finger that vanished without an Ended frame (its record is gone) is let go too.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        int id = it->first;
        bool listed =
            id == PointerEventData::kMouseId || std::any_of(input.touches().begin(), input.touches().end(),
                                                            [&](const Touch& t) { return t.fingerId == id; });
        if (listed) {
            ++it;
            continue;
        }
        // No touch supplies a position any more, so the release is made at the last one stored.
        PointerInput in;
        in.position = it->second.position;
        in.released = true;
        in.isTouch = true;
        ProcessPointer(it->second, in);
        // erase returns the next valid iterator, which is why only the listed branch advances it.
        it = pointers_.erase(it);
    }
    // An emulating mouse already arrives among the touches; routing it here as well would report
    // it twice.
    if (!input.mouseEmulatesTouch()) {
        auto [it, created] = pointers_.try_emplace(PointerEventData::kMouseId);
        PointerEventData& data = it->second;
        PointerInput in;
        in.position = input.mousePosition();
        // A new record has no earlier position to subtract. Afterwards, moving from (100, 50) to
        // (104, 50) gives (4, 0).
        in.delta = created ? Vector2{} : in.position - data.position;
        in.pressed = input.GetMouseButtonDown(0);
        in.released = input.GetMouseButtonUp(0);
        ProcessPointer(data, in);
    }
}

void EventSystem::ProcessPointer(PointerEventData& data, const PointerInput& in) {
    data.position = in.position;
    data.delta = in.delta;
    std::vector<RaycastResult>& hits = hits_;
    RaycastAll(data, hits);
    // Only the front hit is routed, so an element without handlers still covers whatever lies
    // beneath it.
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    hits.clear();
    GameObject* hit = data.pointerCurrentRaycast.gameObject.get();

    // Press and release can fall in the same frame. Pressing first lets a quick tap still get its
    // down, up and click.
    if (in.pressed)
        ProcessPress(data, hit);
    if (in.released) {
        ProcessRelease(data, hit, in.isTouch);
        return;
    }
    // A finger only hovers while it is down; the mouse always does.
    ProcessMove(data, hit);
    ProcessDrag(data);
}

void EventSystem::ProcessPress(PointerEventData& data, GameObject* hit) {
    data.eligibleForClick = true;
    // Travel up to the press is not part of a drag, so handlers see no movement yet.
    data.delta = {};
    data.dragging = false;
    // Switched back on at each press, because a handler called at the end of this method may turn
    // it off for this press only.
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;

    // Enter goes out before down, so a finger's target is hovered by the time it is pressed.
    HandlePointerExitAndEnter(data, hit);

    GameObject* pressed =
        ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(hit, data, &IPointerDownHandler::OnPointerDown);
    // With no down handler, the nearest click handler becomes the press target, so ProcessRelease
    // can still match it and send the click.
    if (!pressed)
        pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // Presses on one object at 1.0 s and 1.2 s count 1 and 2; another at 1.6 s is 0.4 s later and
    // starts again at 1.
    if (pressed && pressed == data.lastPress.get() && time_ - data.clickTime < 0.3f) {
        ++data.clickCount;
    } else {
        data.clickCount = 1;
    }
    data.clickTime = time_;
    data.pointerPress = pressed;
    data.rawPointerPress = hit;
    data.lastPress = pressed;

    // The drag target is fixed here until release, so a drag goes on when the pointer leaves it.
    // It may be an ancestor of the pressed object.
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    if (GameObject* d = data.pointerDrag.get()) {
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            d, data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
    }
}

void EventSystem::ProcessRelease(PointerEventData& data, GameObject* hit, bool isTouch) {
    if (GameObject* p = data.pointerPress.get()) {
        ExecuteEvents::Execute<IPointerUpHandler>(p, data, &IPointerUpHandler::OnPointerUp);
    }
    // A click needs the release over the object that took the press.
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // Read again because the up handler just called may have destroyed the object.
    GameObject* pressed = data.pointerPress.get();
    if (pressed && pressed == clickHandler && data.eligibleForClick) {
        ExecuteEvents::Execute<IPointerClickHandler>(pressed, data, &IPointerClickHandler::OnPointerClick);
    }
    if (data.dragging) {
        if (GameObject* d = data.pointerDrag.get())
            ExecuteEvents::Execute<IEndDragHandler>(d, data, &IEndDragHandler::OnEndDrag);
    }
    // The press state is cleared only after the up, click and end-drag calls, whose handlers can
    // therefore still read it.
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    data.pointerDrag = nullptr;
    data.dragging = false;
    // A lifted finger leaves everything; the mouse goes on hovering what is under it.
    HandlePointerExitAndEnter(data, isTouch ? nullptr : hit);
}

void EventSystem::ProcessMove(PointerEventData& data, GameObject* hit) {
    HandlePointerExitAndEnter(data, hit);
}

void EventSystem::ProcessDrag(PointerEventData& data) {
    GameObject* drag = data.pointerDrag.get();
    if (!drag || !data.IsPointerMoving())
        return;
    if (!data.dragging) {
        float threshold = static_cast<float>(pixelDragThreshold);
        // Compares squares to avoid a root. With the threshold at 10, a move of (6, 8) gives 36 +
        // 64 = 100 and just starts the drag.
        bool far = (data.position - data.pressPosition).sqrMagnitude() >= threshold * threshold;
        if (data.useDragThreshold && !far)
            return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, data, &IBeginDragHandler::OnBeginDrag);
        // Set after the begin call, so OnBeginDrag still sees dragging as false; the first OnDrag
        // follows in the same frame.
        data.dragging = true;
    }
    // Once something else drags, the pressed control is released without a click.
    if (GameObject* p = data.pointerPress.get(); p && p != drag) {
        // Skipped when the pressed object is itself the drag target: it keeps its press and can
        // still be clicked on release.
        ExecuteEvents::Execute<IPointerUpHandler>(p, data, &IPointerUpHandler::OnPointerUp);
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute<IDragHandler>(drag, data, &IDragHandler::OnDrag);
}

void EventSystem::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter) {
    GameObject* old = data.pointerEnter.get();
    if (!newEnter || !old) {
        // Leave everything hovered so far.
        std::vector<Ref<GameObject>> hovered = std::move(data.hovered);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        data.hovered.clear();
        for (Ref<GameObject>& h : hovered) {
            if (GameObject* g = h.get())
                ExecuteEvents::Execute<IPointerExitHandler>(g, data, &IPointerExitHandler::OnPointerExit);
        }
        data.pointerEnter = nullptr;
        if (!newEnter)
            return;
        old = nullptr;
    }
    // A pointer resting on the same object sends nothing.
    if (old == newEnter)
        return;
    // Going from B to C, both children of A, exits B and enters C; A stays hovered and hears
    // nothing.
    GameObject* common = CommonRoot(old, newEnter);
    for (GameObject* t = old; t && t != common; t = t->ParentObject()) {
        ExecuteEvents::Execute<IPointerExitHandler>(t, data, &IPointerExitHandler::OnPointerExit);
        std::erase_if(data.hovered,
                      [&](const Ref<GameObject>& r) { return r.get() == t || r.get() == nullptr; });
    }
    data.pointerEnter = newEnter;
    std::vector<GameObject*> chain;
    for (GameObject* t = newEnter; t && t != common; t = t->ParentObject()) chain.push_back(t);
    for (GameObject* t : chain) {
        // Ancestors entered earlier are not entered twice.
        if (Contains(data.hovered, t))
            continue;
        data.hovered.emplace_back(t);
        ExecuteEvents::Execute<IPointerEnterHandler>(t, data, &IPointerEnterHandler::OnPointerEnter);
    }
}

}  // namespace engine
