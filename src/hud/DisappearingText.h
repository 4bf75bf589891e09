#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"
#include "src/hud/DisappearAction.h"

namespace curbside {

// A hint placed in the level (a text in the 3D scene) that fades out and goes away once something
// drives into, or out of, the trigger volume on this object.
class DisappearingText : public engine::Behaviour {
public:
    engine::Ref<engine::Text> Text;
    float DisappearTime = 3.0f;  ///< s of the fade
    DisappearAction Action = DisappearAction::EnterTrigger;

    ENGINE_FIELDS(Text, DisappearTime, Action)

    bool IsFading() const { return IsRoutineRunning(fade_); }

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // The alpha of the text `left` seconds before the end of a fade of `duration` seconds.
    static float FadeAlpha(float left, float duration);

private:
    void TryStartFade();
    engine::Routine Fade();

    engine::RoutineHandle fade_;
};

}  // namespace curbside
