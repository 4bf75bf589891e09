#pragma once
#include <memory>
#include <vector>

#include "engine/core/Subsystem.h"

namespace engine {

class CommandLine;
class Lifecycle;
class RoutineScheduler;
class Scene;
struct SceneRegistry;
struct TimeState;

struct EngineOptions {
    bool headless = false;
    int frames = -1;               // stop after this many frames (-1: no limit)
    double seconds = -1.0;         // stop once this much game time has passed (-1: no limit)
    float forcedFrameTime = 0.0f;  // > 0: every frame lasts exactly this long

    // From the core flags (--headless, --frames, --seconds, --dt) of a parsed command line.
    static EngineOptions FromCommandLine(const CommandLine& cli);
};

// The frame loop (single thread). Each frame:
//   1. subsystems OnBeginFrame (platform events, input state)
//   2. scaled frame time (capped at Time::maximumDeltaTime) into the fixed-step accumulator;
//      per due step: pending Start, FixedUpdate, subsystems OnFixedStep (physics and its
//      callbacks), routines waiting for the fixed step
//   3. pending Start, Update, routines waiting a frame / time / condition, LateUpdate
//   4. destruction of what was marked with Destroy
//   5. subsystems OnRender, routines waiting for the end of the frame
//   6. subsystems OnEndFrame (audio)
//   7. pending scene loads
// One Engine exists at a time; constructing one resets time and scenes. Code that runs without an
// explicit Engine (simple tests) gets a default one on first use.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    const EngineOptions& options() const { return options_; }
    bool headless() const { return options_.headless; }

    // Subsystems run in Order() (lower first), then registration order. Owned ones are destroyed
    // after the scenes, so components can still reach them in OnDestroy.
    void RegisterSubsystem(Subsystem& subsystem);  // not owned; must outlive the engine's scenes
    template <class T, class... A>
    T& AddSubsystem(A&&... args) {
        auto s = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *s;
        owned_.push_back(std::move(s));
        RegisterSubsystem(ref);
        return ref;
    }
    void UnregisterSubsystem(Subsystem& subsystem);
    template <class T>
    T* GetSubsystem() const {
        for (Subsystem* s : subsystems_)
            if (auto* t = dynamic_cast<T*>(s))
                return t;
        return nullptr;
    }

    // Runs one frame.
    void Frame();
    // Runs frames until Quit(), the frame or time limit, or an interrupt. Returns the exit code.
    int Run();
    // Runs exactly n frames (tests).
    void RunFrames(int n);
    void Quit(int exitCode = 0);
    // The code Run returns when the run ends by its frame or time limit (a run that went on after
    // part of what it was asked failed, such as a recording on a full disk).
    void SetExitCode(int exitCode) { exitCode_ = exitCode; }
    bool quitRequested() const { return quit_; }

    // Tears the scenes down (OnDisable, OnDestroy on everything); also done by the destructor.
    void Shutdown();

    // Calls every subsystem's OnSceneUnloading.
    void NotifySceneUnloading(Scene& scene);

    Lifecycle& lifecycle() { return *lifecycle_; }
    RoutineScheduler& routines() { return *routines_; }
    SceneRegistry& scenes() { return *scenes_; }
    TimeState& time() { return *time_; }

private:
    void SortSubsystems();

    EngineOptions options_;
    std::unique_ptr<TimeState> time_;
    std::unique_ptr<Lifecycle> lifecycle_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<SceneRegistry> scenes_;
    std::vector<Subsystem*> subsystems_;
    std::vector<std::unique_ptr<Subsystem>> owned_;
    std::vector<Subsystem*> iterating_;
    Engine* previous_ = nullptr;
    bool quit_ = false;
    int exitCode_ = 0;
    bool shutDown_ = false;
};

}  // namespace engine
