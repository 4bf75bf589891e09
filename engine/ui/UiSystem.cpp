/*
 * Routes input to the event system, then lays out and records the canvases in the order
 * SortedRoots gives. The layout and drawing passes all refill the shared roots_ before walking it,
 * and each canvas is laid out before it is drawn. OnRender chooses between full recording, layout
 * alone and the private list.
 */
#include "engine/ui/UiSystem.h"

#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace engine {

void UiSystem::OnBeginFrame() {
    ProcessEvents();
}

void UiSystem::ProcessEvents() {
    EventSystem* es = EventSystem::current();
    InputSystem* input = InputSystem::current();
    if (es && input)
        es->Process(*input);
}

void UiSystem::Draw(DrawList2D& overlay) {
    int w = Screen::width(), h = Screen::height();
    RenderSystem* rs = RenderSystem::instance();
    Canvas::SortedRoots(roots_);
    for (Canvas* c : roots_) {
        c->UpdateLayout(w, h);
        if (c->renderMode() == Canvas::RenderMode::WorldSpace) {
            // Without a renderer there is no world list to record into, so a world-space canvas is
            // only laid out.
            if (rs)
                c->Draw(rs->WorldList(c->worldListModel()));
        } else {
            c->Draw(overlay);
        }
    }
}

// The renderer holds a raw pointer to this object, so the callback is withdrawn, but only from the
// renderer it was given to.
UiSystem::~UiSystem() {
    if (RenderSystem* rs = RenderSystem::instance(); rs && registeredWith_ == rs)
        rs->SetOverlaySource(nullptr, nullptr);
}

void UiSystem::Layout() {
    int w = Screen::width(), h = Screen::height();
    Canvas::SortedRoots(roots_);
    for (Canvas* c : roots_) c->UpdateLayout(w, h);
}

void UiSystem::DrawOverlayOnly(void* self, DrawList2D& overlay) {
    auto& roots = static_cast<UiSystem*>(self)->roots_;
    int w = Screen::width(), h = Screen::height();
    Canvas::SortedRoots(roots);
    for (Canvas* c : roots) {
        if (c->renderMode() == Canvas::RenderMode::WorldSpace)
            continue;
        c->UpdateLayout(w, h);
        c->Draw(overlay);
    }
}

void UiSystem::OnRender() {
    if (RenderSystem* rs = RenderSystem::instance()) {
        // Registers once per renderer; a replacement renderer is noticed here on its first frame.
        if (registeredWith_ != rs) {
            rs->SetOverlaySource(&UiSystem::DrawOverlayOnly, this);
            registeredWith_ = rs;
        }
        // Nothing draws this frame (null backend): lay out, so the interface stands where it would
        // be drawn, and leave the recording until someone reads the overlay.
        if (rs->recordsOverlay())
            Draw(rs->overlay());
        else
            Layout();
    } else {
        own_.Clear();
        Draw(own_);
    }
}

}  // namespace engine
