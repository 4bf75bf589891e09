#pragma once
// Shared pieces of the player and game tests: a headless engine with content and a private data
// folder, bare cars that count the commands they receive, and a per-player component that records
// its binding calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"
#include "src/effects/VehicleSFX.h"
#include "src/player/InitializePlayer.h"
#include "src/vehicles/CarController.h"

namespace curbside::testing {

inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// A car with no wheels that notes the commands it gets.
class CountingCar : public CarController {
public:
    int resets = 0, restores = 0, trailers = 0;
    void ResetVehicle() override { ++resets; }
    void RestoreVehicle() override { ++restores; }
    void TryConnectDisconnectTrailer() override { ++trailers; }
};

// Records "<name>.Initialize(<car>)" and "<name>.Uninitialize".
class RecordingPart : public InitializePlayer {
public:
    bool Initialize(VehicleController* v) override {
        Calls().push_back(name() + ".Initialize(" + (v ? v->name() : std::string("null")) + ")");
        return InitializePlayer::Initialize(v);
    }
    void Uninitialize() override {
        Calls().push_back(name() + ".Uninitialize");
        InitializePlayer::Uninitialize();
    }
};

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Calls().clear();
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("curbside-player-test-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir_);
        engine::PlayerPrefs::SetDataDirectory(dataDir_);
        engine_ = std::make_unique<engine::Engine>(
            engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        input_ = &engine_->AddSubsystem<engine::InputSystem>();
        input_->MakeCurrent();
        engine::Platform::SetMobile(false);
        engine::Time::SetTimeScale(1.0f);
    }
    void TearDown() override {
        engine_.reset();
        engine::Platform::SetMobile(false);
        engine::Time::SetTimeScale(1.0f);
        std::filesystem::remove_all(dataDir_);
    }

    static CountingCar* MakeCar(const std::string& name) {
        auto* go = engine::GameObject::Create(name);
        go->SetTag("Player");
        auto* car = go->AddComponent<CountingCar>();
        // The player's listener is placed through the car's sound.
        engine::GameObject::Create("Sound", go->transform())->AddComponent<VehicleSFX>();
        return car;
    }

    std::unique_ptr<engine::Engine> engine_;
    engine::InputSystem* input_ = nullptr;
    std::filesystem::path dataDir_;
};

}  // namespace curbside::testing
