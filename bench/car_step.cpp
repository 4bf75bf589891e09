// One physics step (0.02 s) of cars driving on the proving ground: the car logic (engine, gearbox,
// brakes, steering), its wheels and the world step, run through the frame loop with the null
// renderer. One car, then 100 cars at once (a mix of the three shipped cars in a grid on the
// straight, full throttle with a little weaving). A 50 Hz game has 20 ms for a whole step.
// The time is the whole frame; `step_ms` is the fixed step alone (every FixedUpdate, the wheel
// colliders, Bullet and the contact callbacks) in CPU time, the rest is the frame and render work
// around it.
// CarStepFingerprint is a check rather than a timing: see there.
//   taskset -c 3 bench_car_step --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/Subsystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/CarScriptedControl.h"

namespace {

constexpr float kDt = 0.02f;
const char* const kCars[] = {"Hatchback", "SportsCoupe", "HeavyAWD"};

// Runs last in every phase: the frame's start is just before the fixed step's FixedUpdates, and its
// fixed step comes after the physics subsystem's, so the gap between the two is the whole step. It
// counts the thread's CPU time, so a busy machine that takes the core away mid-step does not count.
class StepClock : public engine::Subsystem {
public:
    void OnBeginFrame() override { start_ = Now(); }
    void OnFixedStep(float) override { seconds += Now() - start_; }
    int Order() const override { return 1 << 20; }
    double seconds = 0.0;

private:
    static double Now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    }
    double start_ = 0.0;
};

// The proving ground with `count` cars in a grid on the straight, pulling away at full throttle.
struct DrivingCars {
    std::unique_ptr<engine::Engine> engine;
    StepClock* clock = nullptr;
    std::vector<curbside::CarScriptedControl*> drivers;
    std::vector<engine::Rigidbody*> bodies;
    std::vector<engine::WheelCollider*> wheels;
    std::string error;
    int step = 0;
    bool weave = true;

    explicit DrivingCars(int count) {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        engine = std::make_unique<engine::Engine>(
            engine::EngineOptions{.headless = true, .forcedFrameTime = kDt});
        engine::PhysicsWorld::Instance().ResetSettings();
        engine::InstallPhysics(*engine);
        engine->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        clock = &engine->AddSubsystem<StepClock>();
        engine::SceneLoader::Install();
        if (!engine::SceneManager::LoadSceneImmediate("ProvingGround")) {
            error = "ProvingGround failed to load";
            return;
        }
        for (int i = 0; i < count; ++i) {
            engine::DataErrors errors;
            auto t = engine::Template::Load(std::string("templates/cars/") + kCars[i % 3], errors);
            if (!t) {
                error = errors.ToString();
                return;
            }
            // Six lanes 4 m apart on the straight, rows 10 m apart.
            const engine::Vector3 at{-10.0f + 4.0f * static_cast<float>(i % 6), 0.05f,
                                     -90.0f + 10.0f * static_cast<float>(i / 6)};
            engine::GameObject* go = engine::Instantiate(*t, at, engine::Quaternion::identity());
            auto* car = go->GetComponent<curbside::CarController>();
            auto* driver = go->AddComponent<curbside::CarScriptedControl>();
            car->CarControl = driver;
            driver->Values.acceleration = 1.0f;
            drivers.push_back(driver);
            bodies.push_back(car->RB);
            for (engine::WheelCollider* w : go->GetComponentsInChildren<engine::WheelCollider>()) wheels.push_back(w);
        }
        engine->RunFrames(25);  // settle on the springs and pull away
        clock->seconds = 0.0;
    }
    ~DrivingCars() {
        engine.reset();
        engine::PhysicsWorld::Instance().ResetSettings();
        engine::Assets::Clear();
    }
    // One frame (one fixed step), with the drivers weaving a little unless told otherwise.
    void Step() {
        const float steer = 0.1f * std::sin(static_cast<float>(step++) * 0.05f);
        if (weave)
            for (auto* d : drivers) d->Values.horizontal = steer;
        engine->RunFrames(1);
    }
};

void CarStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    DrivingCars cars(count);
    if (!cars.error.empty()) {
        state.SkipWithError(cars.error.c_str());
        return;
    }
    for (auto _ : state) cars.Step();
    state.counters["cars"] = static_cast<double>(count);
    state.counters["step_ms"] = cars.clock->seconds * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(CarStep)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Not a timing: 100 cars driven for 5 s (3 s at full throttle, then every second lane brakes hard,
// every third pulls the handbrake and the outer lane turns off to the right, away from the
// others; cars that touch would make the result hang on the order of their contacts), then a hash of the exact bits of every
// body's pose and velocities and every wheel's spin. Two builds that report the same fingerprint stepped the cars
// bit for bit alike, so a change meant to make the step faster can show it changed nothing else.
void CarStepFingerprint(benchmark::State& state) {
    DrivingCars cars(100);
    if (!cars.error.empty()) {
        state.SkipWithError(cars.error.c_str());
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 150; ++i) cars.Step();
        cars.weave = false;
        for (size_t k = 0; k < cars.drivers.size(); ++k) {  // k % 6 is the lane
            curbside::CarControlValues& v = cars.drivers[k]->Values;
            v.acceleration = k % 2 == 0 ? 0.0f : 1.0f;
            v.brakeReverse = k % 2 == 0 ? 1.0f : 0.0f;
            v.handBrake = k % 3 == 0;
            v.horizontal = k % 6 == 5 ? 0.6f : 0.0f;
        }
        for (int i = 0; i < 100; ++i) cars.Step();
    }
    uint32_t hash = 2166136261u;
    const auto mix = [&hash](float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int k = 0; k < 4; ++k) hash = (hash ^ ((bits >> (8 * k)) & 0xFFu)) * 16777619u;
    };
    double distance = 0.0;
    for (engine::Rigidbody* rb : cars.bodies) {
        const engine::Vector3 p = rb->position(), v = rb->velocity(), w = rb->angularVelocity();
        const engine::Quaternion q = rb->rotation();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z}) mix(f);
        distance += p.z + 90.0;
    }
    for (engine::WheelCollider* w : cars.wheels) mix(w->angularVelocity());
    state.counters["fingerprint"] = static_cast<double>(hash);
    state.counters["mean_z_m"] = distance / static_cast<double>(cars.bodies.size());
}
BENCHMARK(CarStepFingerprint)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
