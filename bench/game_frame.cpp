// The whole game frame on level 1, headless (null renderer, null audio device) at a fixed 0.02 s step
// with damage, sound, effects and the dashboard as the game scene builds them, the player's car driven
// along the level's line by the autopilot:
//   Level1Alone      the player's car alone; "x_realtime" is how many times faster than real time
//   Level1WithAI     the player and 8 race-AI cars
//   Both split the frame: input_us (the subsystems' begin of frame), fixed_update_us (the behaviours'
//                    fixed steps: the cars' own engine, gearbox, brakes, steering, wheels, the AI),
//                    world_step_us (every subsystem's fixed step: wheel colliders, tyres, the world,
//                    contacts), update_us (Update, LateUpdate, routines), render_us (culling, the
//                    interface) and audio_us (the end of the frame)
//   CarStepsOnly     the same cars' steps alone, called directly, to split the frame above
//   StartToFirstFrame  an engine and its systems made, the Game scene loaded from a cold asset store
//                    and its first frame run, in this process
//   ProgramStartToFirstFrame  the game program started as a player would (--headless --level 1
//                    --frames 1), until it exits after its first frame of the Game scene
//   PeakResident     the game program playing level 1 to the end headless (--autopilot), and with a
//                    display also through GL: its peak resident size (getrusage of the child). Through
//                    GL at the default quality (High) with the driver's own thread count (gl_MB), with two
//                    driver threads as on a two-core machine (gl_2threads_MB, LP_NUM_THREADS=2), and at
//                    the other qualities (gl_low_MB, gl_medium_MB, gl_ultra_MB)
// Run it on one core for the figures: taskset -c 2 build/bench/bench_game_frame
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/InterfaceSetup.h"
#include "src/ai/AIPath.h"
#include "src/ai/RaceAIConfigAsset.h"
#include "src/ai/RaceAIControl.h"
#include "src/game/AutopilotSession.h"
#include "src/game/GameController.h"
#include "src/game/GameScenes.h"
#include "src/vehicles/AerodynamicForce.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/Wheel.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 0.02f;
const char* const kTemplates[] = {"Hatchback", "SportsCoupe", "HeavyAWD"};

// Brackets every phase of the frame by subsystems at the front and at the back of it, so a figure
// splits the frame: the subsystems' begin-of-frame work (input), the behaviours' fixed steps, every
// subsystem's fixed step (the world physics step: wheel colliders, tyres, the world, contacts), the
// frame's Update and LateUpdate, rendering with the interface, and the end of the frame (audio).
struct PhaseClock {
    Clock::time_point mark;
    double begin = 0.0, fixedUpdate = 0.0, seconds = 0.0, update = 0.0, render = 0.0, endFrame = 0.0;
    void Reset() { begin = fixedUpdate = seconds = update = render = endFrame = 0.0; }
    // Time since the last mark into `bucket`, and a new mark.
    void Lap(double& bucket) {
        const Clock::time_point now = Clock::now();
        bucket += std::chrono::duration<double>(now - mark).count();
        mark = now;
    }
};
struct StepClockFront : engine::Subsystem {
    PhaseClock& clock;
    explicit StepClockFront(PhaseClock& c) : clock(c) {}
    int Order() const override { return -100000; }
    void OnBeginFrame() override { clock.mark = Clock::now(); }
    void OnFixedStep(float) override { clock.Lap(clock.fixedUpdate); }
    void OnRender() override { clock.Lap(clock.update); }
    void OnEndFrame() override { clock.mark = Clock::now(); }
};
struct StepClockBack : engine::Subsystem {
    PhaseClock& clock;
    explicit StepClockBack(PhaseClock& c) : clock(c) {}
    int Order() const override { return 100000; }
    void OnBeginFrame() override { clock.Lap(clock.begin); }
    void OnFixedStep(float) override { clock.Lap(clock.seconds); }
    void OnRender() override { clock.Lap(clock.render); }
    void OnEndFrame() override { clock.Lap(clock.endFrame); }
};

struct Game {
    std::unique_ptr<engine::Engine> engine;
    PhaseClock world;
    std::vector<curbside::CarController*> cars;
    std::filesystem::path data;
    ~Game() {
        engine.reset();
        engine::Assets::Clear();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
};

bool Start(Game& g, int aiCars, benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
    engine::Assets::Clear();
    g.data = std::filesystem::temp_directory_path() / ("curbside-bench-game-" + std::to_string(::getpid()));
    std::filesystem::remove_all(g.data);
    engine::PlayerPrefs::SetDataDirectory(g.data);  // fresh: level 1
    g.engine = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = kDt});
    g.engine->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
    g.engine->AddSubsystem<engine::AudioSystem>(std::make_unique<engine::NullAudioBackend>());
    g.engine->AddSubsystem<StepClockFront>(g.world);
    g.engine->AddSubsystem<StepClockBack>(g.world);
    engine::PhysicsWorld::Instance().ResetSettings();
    engine::InstallInputAndInterface(*g.engine);
    engine::InstallPhysics(*g.engine);
    engine::ApplyPhysicsLayers();
    engine::SceneManager::ClearBuild();
    curbside::GameScenes::Register();
    if (!engine::SceneManager::LoadSceneImmediate("Game")) {
        state.SkipWithError("the Game scene did not load");
        return false;
    }
    engine::GameObject::Create("Autopilot")->AddComponent<curbside::AutopilotSession>();
    g.engine->RunFrames(1);
    curbside::GameController* game = curbside::GameController::Instance();
    curbside::AIPath* path = curbside::AutopilotSession::ActivePath();
    if (!game || !game->PlayerCar1() || !path) {
        state.SkipWithError("level 1 has no player car or no line");
        return false;
    }
    g.cars.push_back(game->PlayerCar1());
    // The AI cars start in a column behind the player's car, two abreast.
    const engine::Transform* spawn = game->PlayerCar1()->transform();
    auto settings = std::make_shared<curbside::RaceAIConfigAsset>();
    for (int i = 0; i < aiCars; ++i) {
        engine::DataErrors errors;
        auto t = engine::Template::Load(std::string("templates/cars/") + kTemplates[i % 3], errors);
        if (!t) {
            state.SkipWithError(errors.ToString().c_str());
            return false;
        }
        const engine::Vector3 at = spawn->position() - spawn->forward() * (8.0f + 7.0f * static_cast<float>(i / 2)) +
                                   spawn->right() * (i % 2 == 0 ? -2.2f : 2.2f) + engine::Vector3{0, 0.1f, 0};
        engine::GameObject* car = engine::Instantiate(*t, at, spawn->rotation());
        auto* c = car->GetComponent<curbside::CarController>();
        c->StartEngineAtCreation = true;
        auto* d = car->AddComponent<curbside::RaceAIControl>();
        d->AIPath = path;
        d->AIConfigAsset = settings;
        g.cars.push_back(c);
    }
    g.engine->RunFrames(150);  // 3 s: off the line and up to speed
    g.world.Reset();
    return true;
}

void Report(benchmark::State& state, Game& g, double frameSeconds) {
    const auto frames = static_cast<double>(state.iterations());
    state.counters["x_realtime"] = kDt / frameSeconds;
    state.counters["world_step_us"] = g.world.seconds / frames * 1e6;
    state.counters["fixed_update_us"] = g.world.fixedUpdate / frames * 1e6;
    state.counters["update_us"] = g.world.update / frames * 1e6;
    state.counters["render_us"] = g.world.render / frames * 1e6;
    state.counters["audio_us"] = g.world.endFrame / frames * 1e6;
    state.counters["input_us"] = g.world.begin / frames * 1e6;
    state.counters["cars"] = static_cast<double>(g.cars.size());
}

void RunFrames(benchmark::State& state, int aiCars) {
    Game g;
    if (!Start(g, aiCars, state))
        return;
    double total = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        g.engine->Frame();
        total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    if (!g.cars.front()->gameObject()->activeInHierarchy()) {
        state.SkipWithError("the level was completed during the measurement: fewer iterations");
        return;
    }
    Report(state, g, total / static_cast<double>(state.iterations()));
}

void Level1Alone(benchmark::State& state) { RunFrames(state, 0); }
void Level1WithAI(benchmark::State& state) { RunFrames(state, 8); }

// The cars' own physics-step work on the same scene, without the frame around it: the car step
// (vehicle base, engine, gearbox, brakes, steering), each wheel's and the aerodynamic force's.
void CarStepsOnly(benchmark::State& state) {
    Game g;
    if (!Start(g, 8, state))
        return;
    std::vector<engine::Behaviour*> steps;
    for (curbside::CarController* c : g.cars) {
        steps.push_back(c);
        for (curbside::Wheel* w : c->GetComponentsInChildren<curbside::Wheel>()) steps.push_back(w);
        for (curbside::AerodynamicForce* a : c->GetComponentsInChildren<curbside::AerodynamicForce>())
            steps.push_back(a);
    }
    for (auto _ : state)
        for (engine::Behaviour* b : steps) b->FixedUpdate();
    state.counters["cars"] = static_cast<double>(g.cars.size());
}

void StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Game g;
        engine::Log::SetStderrEnabled(false);
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        g.data = std::filesystem::temp_directory_path() / ("curbside-bench-start-" + std::to_string(::getpid()));
        std::filesystem::remove_all(g.data);
        engine::PlayerPrefs::SetDataDirectory(g.data);
        const auto t0 = Clock::now();
        g.engine = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = kDt});
        g.engine->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        g.engine->AddSubsystem<engine::AudioSystem>(std::make_unique<engine::NullAudioBackend>());
        engine::PhysicsWorld::Instance().ResetSettings();
        engine::InstallInputAndInterface(*g.engine);
        engine::InstallPhysics(*g.engine);
        engine::ApplyPhysicsLayers();
        engine::SceneManager::ClearBuild();
        curbside::GameScenes::Register();
        if (!engine::SceneManager::LoadSceneImmediate("Game")) {
            state.SkipWithError("the Game scene did not load");
            return;
        }
        g.engine->RunFrames(1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}

// Runs the game program with these arguments (and these extra NAME=VALUE environment entries);
// false when it could not be run or failed.
bool RunProgram(const std::vector<std::string>& args, double& seconds, long& maxRssKb,
                const std::vector<std::string>& env = {}) {
    std::vector<char*> argv;
    std::string exe = CURBSIDE_BINARY_DIR "/curbside";
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return false;
    seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    maxRssKb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string DataDirArg(const char* what) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("curbside-bench-" + std::string(what) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir.string();
}

void ProgramStartToFirstFrame(benchmark::State& state) {
    const std::string data = DataDirArg("program");
    for (auto _ : state) {
        double seconds = 0;
        long rss = 0;
        if (!RunProgram({"--headless", "--level", "1", "--frames", "1", "--data-dir", data}, seconds, rss)) {
            state.SkipWithError("the game program did not run (build the curbside target)");
            return;
        }
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove_all(data);
}

void PeakResident(benchmark::State& state) {
    const std::string data = DataDirArg("rss");
    long headless = 0, gl = 0, gl2 = 0;
    struct Other {
        const char* quality;
        const char* counter;
        long kb = 0;
    };
    Other others[] = {{"Low", "gl_low_MB"}, {"Medium", "gl_medium_MB"}, {"Ultra", "gl_ultra_MB"}};
    for (auto _ : state) {
        double seconds = 0;
        if (!RunProgram({"--headless", "--autopilot", "--level", "1", "--dt", "0.02", "--data-dir", data}, seconds,
                        headless)) {
            state.SkipWithError("the game program did not complete level 1 headless");
            return;
        }
        state.SetIterationTime(seconds);
        std::filesystem::remove_all(data);
        // Through GL when there is a display: 15 s of the level drawn, the window's and driver's
        // memory included.
        if (std::getenv("DISPLAY")) {
            const std::vector<std::string> drawn = {"--level", "1",   "--autopilot", "--dt",      "0.02",
                                                    "--frames", "750", "--data-dir", data};
            if (!RunProgram(drawn, seconds, gl))
                gl = 0;
            std::filesystem::remove_all(data);
            if (!RunProgram(drawn, seconds, gl2, {"LP_NUM_THREADS=2"}))
                gl2 = 0;
            std::filesystem::remove_all(data);
            for (Other& o : others) {
                std::vector<std::string> args = drawn;
                args.insert(args.end(), {"--quality", o.quality});
                if (!RunProgram(args, seconds, o.kb))
                    o.kb = 0;
                std::filesystem::remove_all(data);
            }
        }
        std::filesystem::remove_all(data);
    }
    state.counters["headless_MB"] = static_cast<double>(headless) / 1024.0;
    if (gl > 0)
        state.counters["gl_MB"] = static_cast<double>(gl) / 1024.0;
    if (gl2 > 0)
        state.counters["gl_2threads_MB"] = static_cast<double>(gl2) / 1024.0;
    for (const Other& o : others)
        if (o.kb > 0)
            state.counters[o.counter] = static_cast<double>(o.kb) / 1024.0;
}

}  // namespace

// 12 s of driving after the 3 s start: level 1 takes the autopilot longer than that.
BENCHMARK(Level1Alone)->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(3);
BENCHMARK(Level1WithAI)->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(3);
BENCHMARK(CarStepsOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(ProgramStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(PeakResident)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

BENCHMARK_MAIN();
