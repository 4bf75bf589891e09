/*
 * Decides from a caller-owned timer when a stuck car backs up or resets, and when a back-up ends.
 */
#include "src/ai/AIStuckRules.h"

namespace curbside {

AIStuckRules::Action AIStuckRules::Step(bool stuck, float dt, float now, float lastReverseTime,
                                        float reverseWaitTime, float betweenReverseTimeForReset,
                                        float& timer) {
    if (!stuck) {
        timer = 0.0f;
        return Action::None;
    }
    if (timer < reverseWaitTime) {
        timer += dt;
        return Action::None;
    }
    timer = 0.0f;
    // With a 6 s window and a back-up ended at 10, stuck at 13 means Reset, at 17 Reverse.
    return now - lastReverseTime > betweenReverseTimeForReset ? Action::Reverse : Action::Reset;
}

bool AIStuckRules::ReverseStep(float dt, float reverseTime, float& timer) {
    if (timer < reverseTime) {
        timer += dt;
        return false;
    }
    timer = 0.0f;
    return true;
}

}  // namespace curbside
