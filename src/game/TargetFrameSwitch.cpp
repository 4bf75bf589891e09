/*
 * Sets the target frame rate at the start of a run and switches it on a click; the label shows the
 * rate the application reports back.
 */
#include "src/game/TargetFrameSwitch.h"

#include <fmt/format.h>

#include "engine/platform/Application.h"
#include "src/foundation/B.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(TargetFrameSwitch)

void TargetFrameSwitch::Start() {
    const curbside::GameSettings* settings = B::GameSettings();
    // Without settings the platform counts as not mobile, so the run starts at 60.
    engine::Application::SetTargetFrameRate(StartRate(settings && settings->IsMobilePlatform()));
    Show();
}

void TargetFrameSwitch::OnPointerClick(engine::PointerEventData&) {
    engine::Application::SetTargetFrameRate(Toggled(engine::Application::targetFrameRate()));
    Show();
}

void TargetFrameSwitch::Show() {
    if (engine::Text* text = CurrentFpsText.get())
        text->SetText(fmt::format("Max FPS: {0}", engine::Application::targetFrameRate()));
}

}  // namespace curbside
