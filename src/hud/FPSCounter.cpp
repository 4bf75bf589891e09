/*
 * Gathers frames and their game time in LateUpdate, then writes one averaged rate and starts a new
 * interval. Start finds the text on the same object and switches the component off when there is
 * none.
 */
#include "src/hud/FPSCounter.h"

#include <string>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "src/hud/DashboardRules.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(FPSCounter)

void FPSCounter::Start() {
    Text = GetComponent<engine::Text>();
    if (!Text) {
        engine::Log::Error("[{0}] FPSCounter without Text", gameObject()->name());
        SetEnabled(false);
    }
}

void FPSCounter::LateUpdate() {
    // The frame that finds the interval full only reports: it adds neither its time nor a count,
    // so FpsCount and Timer cover the same frames.
    if (Timer < UpdateTime) {
        Timer += engine::Time::deltaTime();
        ++FpsCount;
        return;
    }
    if (engine::Text* text = Text.get()) {
        char digits[16];
        // An int needs at most 11 characters, so the limit of 16 cuts nothing off.
        auto end = fmt::format_to_n(digits, sizeof digits, "{}",
                                    DashboardRules::ShownFps(engine::Time::timeScale(), FpsCount, Timer))
                       .out;
        text->SetText(std::string(digits, end));
    }
    FpsCount = 0;
    Timer = 0.0f;
}

}  // namespace curbside
