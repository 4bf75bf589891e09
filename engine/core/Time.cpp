/*
 * Advances the current engine's clocks and serves them to game code. BeginFrame settles the
 * frame's length, scales and caps it, and adds it to an accumulator. NextFixedStep then has to be
 * called until it returns false, each true result spending one fixed step. The flag it sets makes
 * deltaTime and time read the fixed clock during a step and the frame clock otherwise.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/FrameClock.h"

namespace engine {

TimeState& FrameClock::state() {
    return Engine::Current().time();
}

void FrameClock::BeginFrame() {
    TimeState& s = state();
    TimeState::Clock::time_point now = TimeState::Clock::now();
    float unscaled;
    if (s.forcedFrameTime > 0.0f)
        unscaled = s.forcedFrameTime;
    else if (s.frameCount == 0)
        unscaled = s.fixedDeltaTime;  // nothing meaningful to measure before the first frame
    else
        unscaled = std::chrono::duration<float>(now - s.lastFrame).count();
    // Updated under a forced frame time too, so going back to the measured clock does not count
    // the whole forced stretch as one frame.
    s.lastFrame = now;
    ++s.frameCount;
    s.unscaledDeltaTime = unscaled;
    s.unscaledTime += unscaled;
    // The cap applies after scaling and to game time only: at scale 1 with a cap of 0.333, a 2 s
    // stall adds 0.333 to `time` but 2 to `unscaledTime`.
    s.deltaTime = std::min(unscaled * s.timeScale, s.maximumDeltaTime);
    s.time += s.deltaTime;
    s.accumulator += s.deltaTime;
    s.inFixedTimeStep = false;
}

bool FrameClock::NextFixedStep() {
    TimeState& s = state();
    // The tolerance keeps sums like 0.01 + 0.01 from missing a 0.02 step by one rounding error.
    if (s.fixedDeltaTime > 0.0f && s.accumulator + 1e-7 >= s.fixedDeltaTime) {
        // Subtracting keeps the remainder for later frames: 0.05 accumulated with a step of 0.02
        // gives two steps and carries 0.01 over.
        s.accumulator -= s.fixedDeltaTime;
        s.fixedTime += s.fixedDeltaTime;
        s.inFixedTimeStep = true;
        return true;
    }
    // Without this reset, frame code running after the last step would still read the fixed clock.
    s.inFixedTimeStep = false;
    return false;
}

float Time::deltaTime() {
    const TimeState& s = FrameClock::state();
    return s.inFixedTimeStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::fixedDeltaTime() {
    return FrameClock::state().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
    if (seconds > 0.0f)
        FrameClock::state().fixedDeltaTime = seconds;
}
float Time::time() {
    return static_cast<float>(timeAsDouble());
}
double Time::timeAsDouble() {
    const TimeState& s = FrameClock::state();
    return s.inFixedTimeStep ? s.fixedTime : s.time;
}
float Time::fixedTime() {
    return static_cast<float>(FrameClock::state().fixedTime);
}
float Time::timeSinceLevelLoad() {
    return static_cast<float>(timeAsDouble() - FrameClock::state().levelLoadTime);
}
void Time::MarkLevelLoaded() {
    TimeState& s = FrameClock::state();
    s.levelLoadTime = s.time;
}
float Time::timeScale() {
    return FrameClock::state().timeScale;
}
void Time::SetTimeScale(float scale) {
    FrameClock::state().timeScale = std::max(0.0f, scale);
}
float Time::unscaledDeltaTime() {
    return FrameClock::state().unscaledDeltaTime;
}
float Time::unscaledTime() {
    return static_cast<float>(FrameClock::state().unscaledTime);
}
// Reads the clock at the call, so the value moves on within a frame, unlike the others here.
float Time::realtimeSinceStartup() {
    const TimeState& s = FrameClock::state();
    return std::chrono::duration<float>(TimeState::Clock::now() - s.start).count();
}
int Time::frameCount() {
    return FrameClock::state().frameCount;
}
float Time::maximumDeltaTime() {
    return FrameClock::state().maximumDeltaTime;
}
void Time::SetMaximumDeltaTime(float seconds) {
    if (seconds > 0.0f)
        FrameClock::state().maximumDeltaTime = seconds;
}
bool Time::inFixedTimeStep() {
    return FrameClock::state().inFixedTimeStep;
}
float Time::forcedFrameTime() {
    return FrameClock::state().forcedFrameTime;
}
// A negative value becomes 0, which returns BeginFrame to measuring.
void Time::SetForcedFrameTime(float seconds) {
    FrameClock::state().forcedFrameTime = std::max(0.0f, seconds);
}

}  // namespace engine
