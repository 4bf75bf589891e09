/*
 * Fades a text and then destroys its object after a trigger contact. Both trigger callbacks
 * compare their own kind of contact with Action and pass on to TryStartFade, which runs at most
 * one Fade routine at a time and keeps its handle in fade_.
 */
#include "src/hud/DisappearingText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(DisappearingText)

void DisappearingText::OnTriggerEnter(engine::Collider& other) {
    (void)other;
    if (Action == DisappearAction::EnterTrigger)
        TryStartFade();
}

void DisappearingText::OnTriggerExit(engine::Collider& other) {
    (void)other;
    if (Action == DisappearAction::ExitTrigger)
        TryStartFade();
}

void DisappearingText::TryStartFade() {
    // One fade per text: later contacts during the fade change nothing.
    if (IsRoutineRunning(fade_))
        return;
    fade_ = StartRoutine(Fade());
}

float DisappearingText::FadeAlpha(float left, float duration) {
    return duration > 0.0f ? engine::Mathf::Clamp01(left / duration) : 0.0f;
}

engine::Routine DisappearingText::Fade() {
    float t = DisappearTime;
    while (t > 0.0f) {
        // Time comes off before the alpha is set, so the last pass has t at or below 0 and draws
        // the text fully clear before it is destroyed.
        t -= engine::Time::deltaTime();
        // The text is fetched again on each pass because it may be destroyed while the routine
        // waits for the next frame.
        if (engine::Text* text = Text.get()) {
            engine::Color c = text->color();
            c.a = FadeAlpha(t, DisappearTime);
            text->SetColor(c);
        }
        co_await engine::NextFrame{};
    }
    if (engine::Text* text = Text.get())
        engine::Destroy(text->gameObject());
}

}  // namespace curbside
