#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Component;

// One started routine chain (a root routine and whatever nested routines it is awaiting).
struct RoutineState {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    Routine root;
    std::coroutine_handle<> leaf;  // the innermost suspended routine, resumed next
    RoutineWait wait = RoutineWait::None;
    double until = 0.0;            // Seconds / SecondsRealtime deadline
    int frame = 0;                 // frame in which the wait began
    std::uint64_t phaseCount = 0;  // fixed-step / end-of-frame phases seen when the wait began
    std::function<bool()> predicate;
    bool running = false;
    bool finished = false;
    bool stopped = false;

    // From the block pool, as the routine frames are.
    static void* operator new(std::size_t size);
    static void operator delete(void* state, std::size_t size) noexcept;
};

// Runs the routines of every component. Frames of stopped routines are destroyed as soon as they
// are not executing; a routine that stops itself ends at its next wait.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(Component* owner, RoutineHandle handle);
    void StopAll(Component* owner);
    bool IsRunning(const Component* owner, RoutineHandle handle) const;
    int count() const;

    // Resume phases of the frame loop.
    void ResumeFixedStep();
    void ResumeFrame();  // NextFrame, WaitForSeconds(Realtime), WaitUntil
    void ResumeEndOfFrame();

    // Destroys every routine (engine shutdown).
    void Clear();

    // For the awaiters: records what the routine waits for.
    bool SetWait(RoutineState* s, RoutineWait kind, double seconds, std::function<bool()> until);

private:
    void Resume(RoutineState* s);
    void Finish(RoutineState* s);
    void Sweep();

    std::vector<std::unique_ptr<RoutineState>> routines_;
    std::uint64_t nextId_ = 0;
    std::uint64_t fixedPhases_ = 0;
    std::uint64_t endOfFramePhases_ = 0;
    int resuming_ = 0;
    bool needsSweep_ = false;
};

}  // namespace engine
