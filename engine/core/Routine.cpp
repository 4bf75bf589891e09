/*
 * Passes control between nested coroutines and the scheduler. The leaf in RoutineState names the
 * coroutine to resume next: awaiting a child moves it down to the child, the child's end moves it
 * back to the parent, and a timed wait sets it to the coroutine that suspends. Both await_suspend
 * methods return the handle to run next, so entering or leaving a nested routine needs no trip
 * through the scheduler.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/BlockPool.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

Routine::FinalAwaiter Routine::promise_type::final_suspend() noexcept {
    return {};
}

void* Routine::promise_type::operator new(std::size_t size) {
    return BlockPool::Allocate(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    BlockPool::Release(frame, size);
}

void Routine::promise_type::unhandled_exception() noexcept {
    // Game code does not use exceptions; one escaping a routine ends the whole chain, loudly.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("A routine was stopped by an exception: {0}", e.what());
    } catch (...) {
        Log::Error("A routine was stopped by an exception");
    }
    if (state)
        state->stopped = true;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    RoutineState* s = p.state;
    // After an exception the stopped flag is set, so control does not return into the parent and
    // the chain is marked finished instead.
    if (p.continuation && !(s && s->stopped)) {
        if (s)
            s->leaf = p.continuation;
        return p.continuation;
    }
    if (s) {
        s->finished = true;
        s->leaf = {};
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = h_.promise();
    child.state = parent.promise().state;
    child.continuation = parent;
    if (child.state)
        child.state->leaf = h_;
    return h_;
}

namespace detail {
bool SetRoutineWait(Routine::Handle h, RoutineWait kind, double seconds, std::function<bool()> until) {
    RoutineState* s = h.promise().state;
    // Without a state nobody would resume the coroutine, so false makes it run on instead of
    // suspending.
    if (!s)
        return false;
    s->leaf = h;
    return Engine::Current().routines().SetWait(s, kind, seconds, std::move(until));
}
}  // namespace detail

}  // namespace engine
