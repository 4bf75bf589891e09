// A steady frame of a driving level allocates nothing: level 1 with the player's car driven along
// its line by the autopilot, damage, sound (null device), effects and the dashboard on, the null
// renderer. After a warm-up, every operator new over 300 frames is counted; when there are any, the
// first few are reported with their call stacks so the culprit can be found
// (addr2line -f -C -e build/tests/test_frame 0x... names the frames).
#include <gtest/gtest.h>

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/InterfaceSetup.h"
#include "src/game/AutopilotSession.h"
#include "src/game/GameController.h"
#include "src/game/GameScenes.h"
#include "src/vehicles/CarController.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gCount{0};
// Call stacks kept: the first few are printed; CURBSIDE_ALLOC_TRACES=N prints up to kTraced.
constexpr int kTraced = 4096;
constexpr int kPrinted = 6;
constexpr int kDepth = 16;
void* gTraces[kTraced][kDepth];
int gTraceDepth[kTraced];

void Note() {
    if (!gCounting.load(std::memory_order_relaxed))
        return;
    const long n = gCount.fetch_add(1, std::memory_order_relaxed);
    if (n < kTraced)
        gTraceDepth[n] = ::backtrace(gTraces[n], kDepth);  // no allocation once warmed up
}

void* Allocate(std::size_t size) {
    Note();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Note();
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    Note();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    Note();
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace curbside {
namespace {

class FrameAllocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        dir_ = std::filesystem::temp_directory_path() / ("curbside-frame-alloc-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        engine::PlayerPrefs::SetDataDirectory(dir_);
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine_->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        engine_->AddSubsystem<engine::AudioSystem>(std::make_unique<engine::NullAudioBackend>());
        engine::PhysicsWorld::Instance().ResetSettings();
        engine::InstallInputAndInterface(*engine_);
        engine::InstallPhysics(*engine_);
        engine::ApplyPhysicsLayers();
        engine::SceneManager::ClearBuild();
        GameScenes::Register();
    }
    void TearDown() override {
        engine_.reset();
        engine::Assets::Clear();
        std::filesystem::remove_all(dir_);
        engine::Log::SetStderrEnabled(true);
    }

    std::filesystem::path dir_;
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(FrameAllocationTest, DrivingLevelFramesAllocateNothingOnceWarm) {
    // The warm-up: the level driven once over the stretch that is counted below (lights switch,
    // sounds start, routines run, so the engine's pools and lists have grown), then started again and
    // driven 5 s, off the line and up to speed.
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
    engine::GameObject::Create("Autopilot")->AddComponent<AutopilotSession>();
    engine_->RunFrames(550);
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
    engine::GameObject::Create("Autopilot")->AddComponent<AutopilotSession>();
    engine_->RunFrames(250);
    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    CarController* car = game->PlayerCar1();
    ASSERT_NE(car, nullptr);
    ASSERT_GT(car->CurrentSpeed, 5.0f);

    void* warm[2];
    ::backtrace(warm, 2);  // loads the unwinder before counting
    gCount = 0;
    gCounting = true;
    engine_->RunFrames(300);
    gCounting = false;
    const long count = gCount.load();

    ASSERT_TRUE(car->gameObject()->activeInHierarchy()) << "the level ended during the counted frames";
    if (count > 0) {
        std::fprintf(stderr, "%ld allocations in 300 frames; the first ones:\n", count);
        const char* env = std::getenv("CURBSIDE_ALLOC_TRACES");
        const int printed = env ? std::min(kTraced, std::atoi(env)) : kPrinted;
        for (int i = 0; i < printed && i < count; ++i) {
            std::fprintf(stderr, "--- allocation %d\n", i + 1);
            ::backtrace_symbols_fd(gTraces[i], gTraceDepth[i], 2);
        }
    }
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace curbside
