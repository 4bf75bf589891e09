#pragma once
#include <chrono>

namespace engine {

// The local date and time, for what is measured in wall-clock terms rather than game time (an
// advertisement's expiry, the gap between two interstitials). Tests freeze it and move it by hand, so
// "four hours later" takes no four hours.
class DateTime {
public:
    using Clock = std::chrono::system_clock;
    using TimePoint = Clock::time_point;
    using Duration = Clock::duration;

    static TimePoint Now();

    // Tests: from now on Now() answers `at` until moved or thawed.
    static void Freeze(TimePoint at);
    static void Freeze() { Freeze(Clock::now()); }
    // Moves a frozen clock (or, when running, shifts it) by `by`.
    static void Advance(Duration by);
    // Back to the wall clock, unshifted.
    static void Thaw();
    static bool frozen();

    // Seconds as a clock duration, for readable call sites: DateTime::Seconds(30).
    static constexpr Duration Seconds(double s) {
        return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
    }
    static constexpr double ToSeconds(Duration d) { return std::chrono::duration<double>(d).count(); }
};

}  // namespace engine
