#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/sdk/CirrusTypes.h"

namespace engine::sdk {

// The asynchronous result of the app-services dependency check. Continuations run on the checking
// thread (or, attached after the check finished, on a thread of their own), never on the frame
// thread: they may only log and reach the SDK's default instance. The last copy of a task waits for
// its threads, so nothing outlives the game that started it.
class DependencyTask {
public:
    using Continuation = std::function<void(const DependencyTask&)>;

    DependencyTask() = default;
    // Runs `work` on a new thread; its answer completes the task.
    static DependencyTask Run(std::function<DependencyStatus()> work);

    void ContinueWith(Continuation continuation);
    bool valid() const { return static_cast<bool>(state_); }
    bool IsCompleted() const;
    // Meaningful once completed.
    DependencyStatus Result() const;
    // Waits for the check and every continuation attached so far.
    void Wait() const;

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        int running = 0;  ///< continuations not yet finished
        DependencyStatus result = DependencyStatus::UnavailableOther;
        std::vector<Continuation> continuations;
    };
    // Joins the task's threads when the last copy goes; kept apart from State so a thread never
    // owns its own join.
    struct Threads {
        std::mutex mutex;
        std::vector<std::thread> list;
        ~Threads();
    };

    std::shared_ptr<State> state_;
    std::shared_ptr<Threads> threads_;
};

}  // namespace engine::sdk
