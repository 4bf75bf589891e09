/*
 * Runs the frame loop and keeps g_current on the engine whose code is running, because static
 * calls such as SceneManager::UnloadAll take no engine argument. Frame and Shutdown save that
 * pointer, set it to this engine and restore it afterwards. Subsystem phases walk a snapshot, so a
 * callback may register or unregister subsystems. Teardown goes from scenes to routines to owned
 * subsystems.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <csignal>

#include "engine/core/CommandLine.h"
#include "engine/core/FrameClock.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneRegistry.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
// The signal handler only sets this flag; Run reads it between frames, so a frame in progress
// completes.
std::atomic<bool> g_interrupted{false};
extern "C" void OnInterrupt(int) {
    g_interrupted = true;
}
}  // namespace

EngineOptions EngineOptions::FromCommandLine(const CommandLine& cli) {
    EngineOptions o;
    o.headless = cli.Has("--headless");
    // Malformed numbers fall back to the same value as an absent flag, here -1 for no limit.
    o.frames = static_cast<int>(cli.IntValue("--frames", -1).value_or(-1));
    o.seconds = cli.DoubleValue("--seconds", -1.0).value_or(-1.0);
    o.forcedFrameTime = static_cast<float>(cli.DoubleValue("--dt", 0.0).value_or(0.0));
    return o;
}

Engine::Engine(EngineOptions options)
    : options_(options),
      time_(std::make_unique<TimeState>()),
      lifecycle_(std::make_unique<Lifecycle>()),
      routines_(std::make_unique<RoutineScheduler>()),
      scenes_(std::make_unique<SceneRegistry>()),
      previous_(g_current) {
    g_current = this;
    time_->forcedFrameTime = std::max(0.0f, options_.forcedFrameTime);
}

Engine::~Engine() {
    Shutdown();
    // Owned subsystems go after the scenes, while this engine is still current.
    Engine* saved = g_current;
    g_current = this;
    // Emptied first, so a destructor below finds no half-destroyed subsystem through GetSubsystem;
    // owned ones then go in reverse order of addition.
    subsystems_.clear();
    while (!owned_.empty()) owned_.pop_back();
    scenes_.reset();
    routines_.reset();
    g_current = saved == this ? previous_ : saved;
}

Engine& Engine::Current() {
    if (!g_current) {
        // Code that never set up an engine (a unit test creating a few objects) gets a default one.
        // It is never destroyed, so nothing depends on static destruction order.
        static Engine* fallback = nullptr;
        if (!fallback)
            fallback = new Engine();
        g_current = fallback;
    }
    return *g_current;
}

bool Engine::HasCurrent() {
    return g_current != nullptr;
}

void Engine::Shutdown() {
    if (shutDown_)
        return;
    // Set before unloading, so a call from a teardown callback returns at once.
    shutDown_ = true;
    Engine* saved = g_current;
    g_current = this;
    SceneManager::UnloadAll();
    routines_->Clear();
    g_current = saved;
}

void Engine::RegisterSubsystem(Subsystem& subsystem) {
    if (std::find(subsystems_.begin(), subsystems_.end(), &subsystem) != subsystems_.end())
        return;
    subsystems_.push_back(&subsystem);
    SortSubsystems();
}

void Engine::UnregisterSubsystem(Subsystem& subsystem) {
    std::erase(subsystems_, &subsystem);
    // A phase in progress walks its own copy; make sure it skips this one.
    std::replace(iterating_.begin(), iterating_.end(), &subsystem, static_cast<Subsystem*>(nullptr));
}

void Engine::SortSubsystems() {
    // Stable, to keep registration order among equals: orders 5, 5, 0 run as third, first, second.
    std::stable_sort(subsystems_.begin(), subsystems_.end(),
                     [](const Subsystem* a, const Subsystem* b) { return a->Order() < b->Order(); });
}

void Engine::NotifySceneUnloading(Scene& scene) {
    // An earlier callback may unregister a later subsystem; the lookup compares pointers only, so
    // one that is gone is not dereferenced.
    std::vector<Subsystem*> copy = subsystems_;
    for (Subsystem* s : copy)
        if (std::find(subsystems_.begin(), subsystems_.end(), s) != subsystems_.end())
            s->OnSceneUnloading(scene);
}

void Engine::Frame() {
    Engine* saved = g_current;
    g_current = this;
    auto each = [this](auto&& call) {
        iterating_.assign(subsystems_.begin(), subsystems_.end());
        // Read slot by slot, so a null written by UnregisterSubsystem takes effect; a subsystem
        // registered meanwhile waits for the next phase.
        for (std::size_t i = 0; i < iterating_.size(); ++i)
            if (Subsystem* s = iterating_[i])
                call(*s);
    };

    FrameClock::BeginFrame();
    each([](Subsystem& s) { s.OnBeginFrame(); });

    while (FrameClock::NextFixedStep()) {
        lifecycle_->FlushStarts();
        lifecycle_->RunFixedUpdate();
        const float dt = time_->fixedDeltaTime;
        each([dt](Subsystem& s) { s.OnFixedStep(dt); });
        routines_->ResumeFixedStep();
    }

    // Repeated here because a short frame may have no fixed step, and the last step may have
    // created objects.
    lifecycle_->FlushStarts();
    lifecycle_->RunUpdate();
    routines_->ResumeFrame();
    lifecycle_->RunLateUpdate();

    lifecycle_->ProcessDestroyQueue();

    each([](Subsystem& s) { s.OnRender(); });
    routines_->ResumeEndOfFrame();
    each([](Subsystem& s) { s.OnEndFrame(); });

    SceneManager::ProcessPendingLoads();
    g_current = saved;
}

void Engine::RunFrames(int n) {
    for (int i = 0; i < n && !quit_; ++i) Frame();
}

int Engine::Run() {
    // Only the interrupt is reset: after an earlier Quit, Run returns without a frame.
    g_interrupted = false;
    auto previousHandler = std::signal(SIGINT, OnInterrupt);
    while (!quit_ && !g_interrupted) {
        if (options_.frames >= 0 && time_->frameCount >= options_.frames)
            break;
        // Summed frame times can land just under the limit; without the slack that would cost an
        // extra frame.
        if (options_.seconds >= 0.0 && time_->time + kTimeSlack >= options_.seconds)
            break;
        Frame();
    }
    std::signal(SIGINT, previousHandler == SIG_ERR ? SIG_DFL : previousHandler);
    return exitCode_;
}

void Engine::Quit(int exitCode) {
    quit_ = true;
    exitCode_ = exitCode;
}

}  // namespace engine
