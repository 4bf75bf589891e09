/*
 * Keeps the list of started routines and resumes those whose wait is over. Start runs a routine at
 * once; from then on SetWait records what it waits for, one of the three resume phases finds it
 * due, and Resume runs its leaf until it suspends or ends. Finish releases the owner's count and
 * the coroutine frames, while Sweep removes the entry itself. Sweep does nothing while resuming_
 * is above zero, which keeps indices and RoutineState pointers valid while routine code starts or
 * stops others.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/BlockPool.h"
#include "engine/core/Component.h"
#include "engine/core/FrameClock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

void* RoutineState::operator new(std::size_t size) {
    return BlockPool::Allocate(size);
}

void RoutineState::operator delete(void* state, std::size_t size) noexcept {
    BlockPool::Release(state, size);
}

RoutineScheduler::RoutineScheduler() = default;

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!owner || !routine.valid() || routine.done())
        return {};
    GameObject* go = owner->gameObject();
    if (!go || !go->activeInHierarchy()) {
        Log::Error("Routine couldn't be started because the game object '{0}' is inactive",
                   go ? go->name() : std::string());
        return {};
    }
    if (owner->dying_)
        return {};
    auto st = std::make_unique<RoutineState>();
    RoutineState* s = st.get();
    s->id = ++nextId_;
    s->owner = owner;
    s->root = std::move(routine);
    // The state must be linked before the first resume: SetRoutineWait returns false without it,
    // and the routine would run through its waits without suspending.
    s->root.handle().promise().state = s;
    s->leaf = s->root.handle();
    ++owner->routineCount_;
    routines_.push_back(std::move(st));
    // Taken before Resume, because s may be freed by the Sweep below when the routine ends on its
    // first run.
    RoutineHandle h{s->id};
    Resume(s);
    if (resuming_ == 0)
        Sweep();
    return h;
}

// Can run twice for one routine. When a routine stops itself, the first call comes while running
// is true, so it drops the owner's count but leaves the frame alone; Resume calls again once
// control is back, and the frame is destroyed then. The cleared owner keeps the count from going
// down twice.
void RoutineScheduler::Finish(RoutineState* s) {
    if (s->owner) {
        --s->owner->routineCount_;
        s->owner = nullptr;
    }
    if (!s->running) {
        // Destroying the root destroys the nested routines it awaits (they live in its frame).
        s->leaf = {};
        s->predicate = nullptr;
        s->root = Routine();
    }
    needsSweep_ = true;
}

void RoutineScheduler::Stop(Component* owner, RoutineHandle handle) {
    for (auto& st : routines_) {
        RoutineState* s = st.get();
        if (s->id == handle.id && s->owner == owner && !s->stopped && !s->finished) {
            s->stopped = true;
            Finish(s);
            break;
        }
    }
    if (resuming_ == 0)
        Sweep();
}

void RoutineScheduler::StopAll(Component* owner) {
    if (!owner)
        return;
    // The owner's count reaches zero once its last routine is released, which ends the search
    // early.
    for (std::size_t i = 0; i < routines_.size() && owner->routineCount_ > 0; ++i) {
        RoutineState* s = routines_[i].get();
        if (s->owner == owner && !s->finished) {
            s->stopped = true;
            Finish(s);
        }
    }
    if (resuming_ == 0)
        Sweep();
}

bool RoutineScheduler::IsRunning(const Component* owner, RoutineHandle handle) const {
    for (const auto& s : routines_)
        if (s->id == handle.id)
            return s->owner == owner && !s->stopped && !s->finished;
    return false;
}

int RoutineScheduler::count() const {
    int n = 0;
    for (const auto& s : routines_)
        if (!s->stopped && !s->finished)
            ++n;
    return n;
}

bool RoutineScheduler::SetWait(RoutineState* s, RoutineWait kind, double seconds,
                               std::function<bool()> until) {
    s->wait = kind;
    // ResumeFrame skips a wait begun in the same frame, so even a wait of 0 seconds begun in frame
    // 10 resumes in frame 11 at the earliest.
    s->frame = Time::frameCount();
    s->predicate = std::move(until);
    switch (kind) {
        case RoutineWait::Seconds:
            s->until = Time::timeAsDouble() + seconds;
            break;
        case RoutineWait::SecondsRealtime:
            s->until = FrameClock::state().unscaledTime + seconds;
            break;
        case RoutineWait::FixedStep:
            // With fixedPhases_ at 5 the wait stores 5. The next phase raises the counter to 6,
            // and 5 < 6 makes it due; waiting again inside that phase stores 6, so the routine is
            // not resumed twice in one step. The end-of-frame counter works the same way.
            s->phaseCount = fixedPhases_;
            break;
        case RoutineWait::EndOfFrame:
            s->phaseCount = endOfFramePhases_;
            break;
        default:
            break;
    }
    return true;
}

void RoutineScheduler::Resume(RoutineState* s) {
    if (s->stopped || s->finished || !s->leaf)
        return;
    // The old wait is cleared before the coroutine runs, because SetWait fills these fields again
    // during the resume.
    s->wait = RoutineWait::None;
    s->predicate = nullptr;
    s->running = true;
    // Resumes can nest, since a routine that starts another one gets here again through Start.
    // That is why this is a counter and not a flag.
    ++resuming_;
    std::coroutine_handle<> leaf = s->leaf;
    leaf.resume();
    --resuming_;
    s->running = false;
    if (s->finished || s->stopped)
        Finish(s);
}

void RoutineScheduler::Sweep() {
    if (!needsSweep_ || resuming_ > 0)
        return;
    needsSweep_ = false;
    std::erase_if(routines_, [](const std::unique_ptr<RoutineState>& s) {
        return (s->finished || s->stopped) && !s->running;
    });
}

void RoutineScheduler::ResumeFixedStep() {
    ++fixedPhases_;
    ++resuming_;
    // Index loop: routines started meanwhile are appended and are not due in this phase.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineState* s = routines_[i].get();
        if (s->wait == RoutineWait::FixedStep && s->phaseCount < fixedPhases_)
            Resume(s);
    }
    --resuming_;
    Sweep();
}

void RoutineScheduler::ResumeFrame() {
    const int frame = Time::frameCount();
    const double now = Time::timeAsDouble();
    const double unscaledNow = FrameClock::state().unscaledTime;
    ++resuming_;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineState* s = routines_[i].get();
        if (s->stopped || s->finished || s->frame >= frame)
            continue;
        bool due = false;
        switch (s->wait) {
            case RoutineWait::NextFrame:
                due = true;
                break;
            case RoutineWait::Seconds:
                due = now + kTimeSlack >= s->until;
                break;
            case RoutineWait::SecondsRealtime:
                due = unscaledNow + kTimeSlack >= s->until;
                break;
            case RoutineWait::Until:
                due = !s->predicate || s->predicate();
                break;
            default:
                break;
        }
        if (due)
            Resume(routines_[i].get());
    }
    --resuming_;
    Sweep();
}

void RoutineScheduler::ResumeEndOfFrame() {
    ++endOfFramePhases_;
    ++resuming_;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineState* s = routines_[i].get();
        if (s->wait == RoutineWait::EndOfFrame && s->phaseCount < endOfFramePhases_)
            Resume(s);
    }
    --resuming_;
    Sweep();
}

// Does not go through Finish, so no component is touched. Each leaf is cleared before its root, as
// the handle would otherwise point into a destroyed frame.
void RoutineScheduler::Clear() {
    for (auto& s : routines_) {
        s->owner = nullptr;  // owners are gone or going; their counts no longer matter
        s->stopped = true;
        s->leaf = {};
        s->predicate = nullptr;
        s->root = Routine();
    }
    routines_.clear();
    needsSweep_ = false;
}

}  // namespace engine
