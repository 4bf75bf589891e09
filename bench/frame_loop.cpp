// One headless frame (one fixed step) with N behaviours that each override FixedUpdate, Update and
// LateUpdate. Reports the cost of a frame per behaviour.
#include <benchmark/benchmark.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace {

using namespace engine;

// Minimal work, so the figure is the loop's own overhead.
struct Ticker : Behaviour {
    int fixed = 0, frames = 0, late = 0;
    void FixedUpdate() override { ++fixed; }
    void Update() override { ++frames; }
    void LateUpdate() override { ++late; }
};

// Typical light per-frame work: read the frame time and move the object.
struct Mover : Behaviour {
    float speed = 1.0f;
    void FixedUpdate() override { speed += Time::deltaTime() * 0.001f; }
    void Update() override {
        transform()->SetLocalPosition(transform()->localPosition() +
                                      Vector3(0, 0, speed * Time::deltaTime()));
    }
    void LateUpdate() override { speed *= 0.9999f; }
};

template <class B>
void Frame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    EngineOptions o;
    o.headless = true;
    o.forcedFrameTime = 0.02f;  // exactly one fixed step per frame
    Engine engine(o);
    for (int i = 0; i < n; ++i) GameObject::Create("B")->AddComponent<B>();
    engine.Frame();  // Start runs here, outside the measurement
    for (auto _ : state) engine.Frame();
    // Seconds of one frame per behaviour (shown with an SI prefix: "18n" is 18 ns).
    state.counters["per_behaviour"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_TEMPLATE(Frame, Ticker)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Frame, Mover)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
