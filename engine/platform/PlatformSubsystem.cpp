/*
 * Pumps events before checking for quit, so a window closed this frame reaches Engine::Quit in the
 * same frame.
 */
#include "engine/platform/PlatformSubsystem.h"

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/EventPump.h"

namespace engine {

void PlatformSubsystem::OnBeginFrame() {
    EventPump::Pump();
    if (Application::quitRequested() && Engine::HasCurrent())
        Engine::Current().Quit();
}

void PlatformSubsystem::OnEndFrame() {
    Application::WaitForNextFrame();
}

}  // namespace engine
