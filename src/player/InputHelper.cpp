/*
 * Answers input questions from the engine's current input state and stores nothing between calls.
 */
#include "src/player/InputHelper.h"

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"

namespace curbside {

bool InputHelper::EscapeWasPresed() {
    return engine::Input::GetKeyDown(engine::KeyCode::Escape);
}

int InputHelper::GetGamepadNames(std::vector<std::string>& names) {
    names.clear();
    return 0;
}

engine::Vector3 InputHelper::GetAccelerometerData() {
    return engine::Input::hasAccelerometer() ? engine::Input::acceleration() : engine::Vector3{};
}

engine::Vector2 InputHelper::GetNearestTouchPosition(engine::Vector2 point) {
    // Off mobile the point plays no part in the answer.
    if (!engine::Platform::IsMobile()) {
        engine::Vector3 m = engine::Input::mousePosition();
        return {m.x, m.y};
    }
    // Also returned when there is no input system, so a caller can't tell that from a touch at the
    // origin.
    engine::Vector2 nearest{};
    float best = 0.0f;
    bool found = false;
    const engine::InputSystem* input = engine::InputSystem::current();
    if (!input)
        return nearest;
    // Read in place: the wheel asks every frame while it is held.
    for (const engine::Touch& t : input->touches()) {
        // Squared distances sort like real ones without a root: from (0, 0), a touch at (3, 4)
        // scores 25 and beats (6, 0) at 36.
        float d = (t.position - point).sqrMagnitude();
        if (!found || d < best) {  // strictly nearer: on a tie the earlier touch stays
            nearest = t.position;
            best = d;
            found = true;
        }
    }
    return nearest;
}

}  // namespace curbside
