#pragma once
#include <chrono>

namespace engine {

// Frame times are floats summed in doubles, so 5 × 0.02f or 10 × 0.01f fall a hair short of 0.1.
// A deadline (timed wait, delayed destroy, --seconds) within this margin counts as reached.
constexpr double kTimeSlack = 1e-5;

// Raw clock state behind the Time facade.
struct TimeState {
    using Clock = std::chrono::steady_clock;
    double time = 0.0;          // scaled game time, s
    double fixedTime = 0.0;     // game time of the latest fixed step, s
    double unscaledTime = 0.0;  // sum of unscaled frame times, s
    double levelLoadTime = 0.0;  // game time when the active scene was loaded, s
    double accumulator = 0.0;   // scaled time not yet consumed by fixed steps, s
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 0.333f;
    float forcedFrameTime = 0.0f;
    int frameCount = 0;
    bool inFixedTimeStep = false;
    Clock::time_point start = Clock::now();
    Clock::time_point lastFrame = start;
};

// Advances time for the frame loop: one BeginFrame per frame, then NextFixedStep until it says no.
class FrameClock {
public:
    static TimeState& state();  // the current engine's
    static void BeginFrame();
    // True while another fixed step is due; consumes it from the accumulator.
    static bool NextFixedStep();
};

}  // namespace engine
