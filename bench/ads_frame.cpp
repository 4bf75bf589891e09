// The stand-in SDKs' share of a frame: delivering answers and running the rewarded countdown, and a
// headless interface frame with the banner up and with a rewarded video counting down over it.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdk/AdMediation.h"
#include "engine/sdk/SdkRuntime.h"
#include "engine/ui/InterfaceSetup.h"

namespace {

std::unique_ptr<engine::Engine> AdsEngine() {
    engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
    auto e = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
    e->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
    engine::Screen::SetSize(1280, 720);
    engine::InstallInputAndInterface(*e);
    engine::sdk::AdMediation& ads = engine::sdk::AdMediation::Instance();
    ads.Initialize();
    ads.ShowBanner(engine::sdk::BannerPosition::Top, engine::sdk::BannerType::Banner);
    e->RunFrames(2);
    return e;
}

// One frame with the banner up: the overlay laid out, hit-tested and recorded.
void BM_FrameWithBanner(benchmark::State& state) {
    auto e = AdsEngine();
    for (auto _ : state) e->RunFrames(1);
}
BENCHMARK(BM_FrameWithBanner)->Unit(benchmark::kMicrosecond);

// One frame with a rewarded video counting down over the banner.
void BM_FrameWithRewardedCountdown(benchmark::State& state) {
    auto e = AdsEngine();
    engine::sdk::SdkRuntime::Current().script.rewardedSeconds = 1.0e9f;  // never runs out here
    engine::sdk::AdMediation::Instance().ShowRewardedVideo([](bool, const std::string&) {});
    e->RunFrames(2);
    for (auto _ : state) e->RunFrames(1);
}
BENCHMARK(BM_FrameWithRewardedCountdown)->Unit(benchmark::kMicrosecond);

// The runtime's own step with nothing queued and a countdown running (what every frame pays).
void BM_SdkRuntimeStep(benchmark::State& state) {
    auto e = AdsEngine();
    engine::sdk::SdkRuntime& rt = engine::sdk::SdkRuntime::Current();
    rt.script.rewardedSeconds = 1.0e9f;
    engine::sdk::AdMediation::Instance().ShowRewardedVideo([](bool, const std::string&) {});
    e->RunFrames(2);
    for (auto _ : state) rt.OnBeginFrame();
}
BENCHMARK(BM_SdkRuntimeStep)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
