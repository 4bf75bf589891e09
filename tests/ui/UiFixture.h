#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace uitest {

// Rectangles agree to a thousandth of a pixel.
inline void ExpectRect(engine::Rect r, engine::Rect e) {
    EXPECT_NEAR(r.x, e.x, 1e-3f);
    EXPECT_NEAR(r.y, e.y, 1e-3f);
    EXPECT_NEAR(r.width, e.width, 1e-3f);
    EXPECT_NEAR(r.height, e.height, 1e-3f);
}

using namespace engine;

// Writes every pointer event it receives as "<object>:<event>" (drags with their delta).
class Recorder : public Behaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
public:
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    void OnPointerEnter(PointerEventData& e) override { Add("enter", e); }
    void OnPointerExit(PointerEventData& e) override { Add("exit", e); }
    void OnPointerDown(PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(PointerEventData& e) override { Add("up", e); }
    void OnPointerClick(PointerEventData& e) override { Add("click", e); }

protected:
    void Add(const std::string& what, PointerEventData& e) {
        log_->push_back(name() + ":" + what + (e.pointerId >= 0 ? "#" + std::to_string(e.pointerId) : ""));
    }
    std::vector<std::string>* log_;
};

// The same, for something draggable (a virtual stick).
class DragRecorder : public Recorder, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    using Recorder::Recorder;
    void OnBeginDrag(PointerEventData& e) override { Add("begindrag", e); }
    void OnDrag(PointerEventData& e) override {
        Add("drag(" + std::to_string(static_cast<int>(e.delta.x)) + "," +
                std::to_string(static_cast<int>(e.delta.y)) + ")",
            e);
    }
    void OnEndDrag(PointerEventData& e) override { Add("enddrag", e); }
};

// An 800 x 600 screen with an overlay canvas at scale 1 (canvas units are pixels) and an event
// system; frames are driven by hand: input, then the interface's event routing.
class UiTest : public ::testing::Test {
protected:
    UiTest() {
        Screen::SetSize(800, 600);
        input.MakeCurrent();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        canvasObject = GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        canvas->SetScaleMode(Canvas::ScaleMode::ConstantPixelSize);
        canvas->UpdateLayout(800, 600);
        // The mouse waits off screen so only the pointers a test moves touch anything.
        input.SetMousePosition({-1000, -1000});
    }

    // An element whose screen rectangle is (x, y, w, h), with an image so it can be hit.
    GameObject* Element(const std::string& name, float x, float y, float w, float h,
                        GameObject* parent = nullptr) {
        GameObject* g = GameObject::Create(name, (parent ? parent : canvasObject)->transform());
        auto* rt = g->AddComponent<RectTransform>();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({w, h});
        Vector2 origin;
        if (parent) {
            Rect pr = parent->GetComponent<RectTransform>()->worldRect();
            origin = pr.min();
        }
        rt->SetAnchoredPosition(Vector2{x, y} - origin);
        g->AddComponent<Image>();
        return g;
    }
    Recorder* Record(GameObject* g) { return g->AddComponent<Recorder>(&log); }

    void Frame() {
        input.BeginFrame(0.02f);
        ui.ProcessEvents();
    }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> l;
        l.swap(log);
        return l;
    }

    // Before the engine: recorders still write while the engine tears the scene down.
    std::vector<std::string> log;
    Engine engine;
    InputSystem input;
    UiSystem ui;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

using Log = std::vector<std::string>;

}  // namespace uitest
