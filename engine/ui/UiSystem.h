#pragma once
#include "engine/core/Subsystem.h"
#include <vector>

#include "engine/render/DrawList2D.h"

namespace engine {

class Canvas;
class RenderSystem;

// Plugs the interface into the frame loop: after input is read (and before any Update) it lays out
// the canvases and lets the event system route this frame's pointers; in the render phase, before
// the renderer draws, it records every canvas — overlays into the renderer's 2D overlay list,
// world-space canvases into lists placed in the scene. Without a renderer (bare tests) the overlay
// is recorded into a list of its own, so what would be drawn can still be checked. With the null
// renderer the canvases are laid out every frame but recorded only when the overlay is read.
class UiSystem : public Subsystem {
public:
    UiSystem() = default;
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // After input (-50), before the renderer (100).
    int Order() const override { return 50; }
    void OnBeginFrame() override;
    void OnRender() override;

    // The steps, for tests that drive frames by hand.
    void ProcessEvents();
    void Draw(DrawList2D& overlay);

    // What the last OnRender recorded when no renderer was installed.
    const DrawList2D& ownOverlay() const { return own_; }

private:
    void Layout();
    static void DrawOverlayOnly(void* self, DrawList2D& overlay);
    DrawList2D own_;
    RenderSystem* registeredWith_ = nullptr;
    std::vector<Canvas*> roots_;
};

}  // namespace engine
