#pragma once
// The window a screenshot scenario draws into: a fixed size, no vsync, a GL 3.3 context, and the GL
// renderer added to the engine.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlBackend.h"

namespace curbside::scenarios {

// Null (with a test failure) when the display offers no GL 3.3 context or the renderer cannot start.
inline engine::RenderSystem* OpenShotWindow(engine::Engine& engine, int width, int height) {
    engine::WindowConfig wc;
    wc.width = width;
    wc.height = height;
    wc.resizable = false;
    wc.vSync = false;
    if (!engine::Application::OpenWindow(wc)) {
        ADD_FAILURE() << "no GL 3.3 context on this display";
        return nullptr;
    }
    engine::Screen::SetSize(width, height);
    auto gl = std::make_unique<engine::GlBackend>();
    if (!gl->ok()) {
        ADD_FAILURE() << "the GL renderer did not start";
        return nullptr;
    }
    return &engine.AddSubsystem<engine::RenderSystem>(std::move(gl));
}

}  // namespace curbside::scenarios
