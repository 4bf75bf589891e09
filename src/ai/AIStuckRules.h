#pragma once

namespace curbside {

// Getting a driver out of trouble, shared by the race, drift and pursuit drivers: a car that stands
// still with its pedals pressed for a while backs up; stuck again soon after a back-up, it is reset.
class AIStuckRules {
public:
    AIStuckRules() = delete;

    // Slower than kStuckSpeed (m/s) with throttle + brake above kStuckPedal, the driver counts as stuck.
    static constexpr float kStuckSpeed = 1.0f;  ///< m/s
    static constexpr float kStuckPedal = 0.1f;  ///< throttle + brake, 0..2

    enum class Action { None, Reverse, Reset };

    // One forward physics step. `timer` counts the time stuck (s); `now` and `lastReverseTime` are
    // game time (s). Reverse and Reset both clear the timer.
    static Action Step(bool stuck, float dt, float now, float lastReverseTime, float reverseWaitTime,
                       float betweenReverseTimeForReset, float& timer);
    // One physics step of a back-up: counts `timer` up to `reverseTime`; true (timer cleared) once
    // the back-up is over.
    static bool ReverseStep(float dt, float reverseTime, float& timer);
};

}  // namespace curbside
