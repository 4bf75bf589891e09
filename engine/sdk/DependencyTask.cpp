/*
 * Runs one check on a worker thread and passes its result to callbacks. Copies of a task share one
 * state, guarded by its mutex, and one list of threads. Callbacks attached before the result are
 * queued for the worker, and later ones get a thread each. The views passed to callbacks carry the
 * state without the thread list, so dropping one never joins the thread it runs on.
 */
#include "engine/sdk/DependencyTask.h"

namespace engine::sdk {

DependencyTask::Threads::~Threads() {
    for (std::thread& t : list)
        if (t.joinable())
            t.join();
}

DependencyTask DependencyTask::Run(std::function<DependencyStatus()> work) {
    DependencyTask task;
    task.state_ = std::make_shared<State>();
    task.threads_ = std::make_shared<Threads>();
    std::shared_ptr<State> state = task.state_;
    // The thread holds only the state: a handle to it that copies the task would join itself.
    std::thread worker([state, work = std::move(work)] {
        // Without work the task still completes, as UnavailableOther.
        const DependencyStatus result = work ? work() : DependencyStatus::UnavailableOther;
        std::vector<Continuation> continuations;
        {
            // Setting done and taking the queue under one lock means a callback is either in the
            // taken list or sees done and starts its own thread; none is lost or run twice.
            // Counting them here too, say 3, keeps Wait from returning between done and the first
            // call.
            std::lock_guard<std::mutex> lock(state->mutex);
            state->result = result;
            state->done = true;
            continuations.swap(state->continuations);
            state->running += static_cast<int>(continuations.size());
        }
        state->changed.notify_all();
        DependencyTask view;
        view.state_ = state;
        for (Continuation& c : continuations) {
            // Called without the lock, so a callback may use Result or ContinueWith. It must not
            // call Wait, because its own count in running would never reach 0.
            c(view);
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                --state->running;
            }
            state->changed.notify_all();
        }
    });
    std::lock_guard<std::mutex> lock(task.threads_->mutex);
    task.threads_->list.push_back(std::move(worker));
    return task;
}

void DependencyTask::ContinueWith(Continuation continuation) {
    if (!state_ || !continuation)
        return;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (!state_->done) {
            state_->continuations.push_back(std::move(continuation));
            return;
        }
        // Counted before the thread exists, so a Wait right after this call covers the callback.
        ++state_->running;
    }
    std::shared_ptr<State> state = state_;
    std::thread late([state, continuation = std::move(continuation)] {
        DependencyTask view;
        view.state_ = state;
        continuation(view);
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            --state->running;
        }
        state->changed.notify_all();
    });
    if (threads_) {
        std::lock_guard<std::mutex> lock(threads_->mutex);
        threads_->list.push_back(std::move(late));
    } else {
        late.detach();  // a view handed to a continuation; the state keeps what the thread needs
    }
}

bool DependencyTask::IsCompleted() const {
    if (!state_)
        return false;
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->done;
}

DependencyStatus DependencyTask::Result() const {
    if (!state_)
        return DependencyStatus::UnavailableOther;
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->result;
}

void DependencyTask::Wait() const {
    if (!state_)
        return;
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->done && state_->running == 0 && state_->continuations.empty(); });
}

}  // namespace engine::sdk
