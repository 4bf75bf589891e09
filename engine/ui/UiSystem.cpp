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
    for (Canvas* c : Canvas::SortedRoots()) {
        c->UpdateLayout(w, h);
        if (c->renderMode() == Canvas::RenderMode::WorldSpace) {
            if (rs)
                c->Draw(rs->WorldList(c->worldListModel()));
        } else {
            c->Draw(overlay);
        }
    }
}

void UiSystem::OnRender() {
    if (RenderSystem* rs = RenderSystem::instance()) {
        Draw(rs->overlay());
    } else {
        own_.Clear();
        Draw(own_);
    }
}

}  // namespace engine
