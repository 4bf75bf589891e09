#include "engine/core/DateTime.h"

#include <atomic>

namespace engine {

namespace {
// Read from the main thread only in practice, but kept atomic: an SDK callback on another thread may
// ask for the time too.
std::atomic<bool> gFrozen{false};
std::atomic<DateTime::Duration::rep> gFrozenAt{0};
std::atomic<DateTime::Duration::rep> gShift{0};
}  // namespace

DateTime::TimePoint DateTime::Now() {
    if (gFrozen.load())
        return TimePoint(Duration(gFrozenAt.load()));
    return Clock::now() + Duration(gShift.load());
}

void DateTime::Freeze(TimePoint at) {
    gFrozenAt = at.time_since_epoch().count();
    gFrozen = true;
}

void DateTime::Advance(Duration by) {
    if (gFrozen.load())
        gFrozenAt += by.count();
    else
        gShift += by.count();
}

void DateTime::Thaw() {
    gFrozen = false;
    gShift = 0;
}

bool DateTime::frozen() {
    return gFrozen.load();
}

}  // namespace engine
