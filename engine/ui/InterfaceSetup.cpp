/*
 * Adds the input system, configures it and then adds the interface system, handing the input
 * system back to the caller.
 */
#include "engine/ui/InterfaceSetup.h"

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/input/UserInputMap.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

InputSystem& InstallInputAndInterface(Engine& engine) {
    InputSystem& input = engine.AddSubsystem<InputSystem>();
    input.MakeCurrent();
    // The player's saved bindings when there are any, else the shipped map.
    input.SetInputMap(UserInputMap::Load(Assets::ContentRoot() / "input.json", UserInputMap::Path()));
    input.SetMouseEmulatesTouch(Platform::IsMobile());
    // Without a window the input system stays unattached to the platform, yet both subsystems are
    // still added.
    if (Application::hasWindow())
        input.AttachToPlatform();
    engine.AddSubsystem<UiSystem>();
    return input;
}

}  // namespace engine
