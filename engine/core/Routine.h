#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

struct RoutineState;

// A cooperative routine: a C++20 coroutine returned by a member function and run by its component
// (Component::StartRoutine). It runs at once up to its first co_await and is then resumed by the frame
// loop on the main thread:
//   co_await NextFrame{};                 after Update of the next frame
//   co_await WaitForSeconds{s};           after Update of the first later frame s of game time on
//   co_await WaitForSecondsRealtime{s};   same, in unscaled time
//   co_await WaitForFixedStep{};          after the next fixed (physics) step
//   co_await WaitForEndOfFrame{};         after rendering of this frame
//   co_await WaitUntil{predicate};        after Update of the first frame the predicate holds
//   co_await OtherRoutine();              runs the nested routine to its end, then continues
// A routine ends with its component (destroyed) or its object (deactivated), or through
// StopRoutine / StopAllRoutines.
//
// Compiler caveat (g++ 12): never write a capturing lambda inside a co_await expression, e.g.
// `co_await Helper([x] { ... })`; the closure is destroyed twice. Name the lambda on its own line
// first. Other temporaries (strings, numbers) in the expression are fine.
class Routine {
public:
    struct FinalAwaiter;
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept;
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
        // Frames come from the block pool: starting a routine in a warm game allocates nothing.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_)
                h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_)
            h_.destroy();
    }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }

    // Awaiting a nested routine: the child runs at once in the parent's place and shares its
    // scheduling; the parent continues when the child ends.
    bool await_ready() const noexcept { return done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    Handle h_;
};

// Identifies a started routine for StopRoutine; empty when nothing was started.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class RoutineWait { None, NextFrame, Seconds, SecondsRealtime, FixedStep, EndOfFrame, Until };

namespace detail {
// Records the wait on the routine's scheduler entry. Returns false when the routine is not run by
// a scheduler (then it does not suspend).
bool SetRoutineWait(Routine::Handle h, RoutineWait kind, double seconds, std::function<bool()> until);
}  // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) { return detail::SetRoutineWait(h, RoutineWait::NextFrame, 0, {}); }
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) {
        return detail::SetRoutineWait(h, RoutineWait::Seconds, seconds, {});
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) {
        return detail::SetRoutineWait(h, RoutineWait::SecondsRealtime, seconds, {});
    }
    void await_resume() const noexcept {}
};

struct WaitForFixedStep {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) { return detail::SetRoutineWait(h, RoutineWait::FixedStep, 0, {}); }
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) {
        return detail::SetRoutineWait(h, RoutineWait::EndOfFrame, 0, {});
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    // Takes a named predicate only. g++ 12 destroys a lambda created inside a co_await expression
    // twice (its captures are released twice), so
    //     auto ready = [this] { return loaded; };
    //     co_await WaitUntil(ready);
    // is the form to use; a lambda written in place does not compile.
    explicit WaitUntil(const std::function<bool()>& p) : predicate(p) {}
    template <class F>
    requires(!std::is_lvalue_reference_v<F>) explicit WaitUntil(F&&) = delete;
    std::function<bool()> predicate;
    bool await_ready() const { return !predicate || predicate(); }
    bool await_suspend(Routine::Handle h) {
        return detail::SetRoutineWait(h, RoutineWait::Until, 0, predicate);
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
