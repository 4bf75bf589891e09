#pragma once
// A car on the proving ground with its sound, heard by a listener on the car, mixed by OpenAL Soft's
// loopback device into memory one frame at a time, so a test can look at what the player would hear.
// Without the loopback extension the mix stays empty and the tests that listen skip themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "src/effects/CarSFX.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/CarDriveScript.h"
#include "src/vehicles/CarScriptedControl.h"
#include "tests/scenarios/GameTestSupport.h"

namespace curbside::scenarios {

class CarSoundRig : public ::testing::Test {
protected:
    static constexpr int kRate = 44100;
    static constexpr float kDt = 0.02f;

    // `loopback` false: the null backend, which tracks voices without mixing.
    void Start(bool loopback, bool listen = true, const std::string& car = "templates/cars/SportsCoupe") {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = kDt});
        engine_->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        if (loopback) {
            auto backend = engine::OpenALBackend::OpenLoopback(64, kRate, [this](std::span<const float> stereo) {
                for (std::size_t i = 0; i + 1 < stereo.size(); i += 2)
                    mix.push_back(0.5f * (stereo[i] + stereo[i + 1]));
            });
            if (!backend)
                GTEST_SKIP() << "OpenAL Soft's loopback device is not available";
            engine_->AddSubsystem<engine::AudioSystem>(std::move(backend));
        } else {
            null_ = &static_cast<engine::NullAudioBackend&>(
                engine_->AddSubsystem<engine::AudioSystem>(std::make_unique<engine::NullAudioBackend>()).backend());
        }
        InstallGameSystems(*engine_);
        ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("ProvingGround"));
        engine::DataErrors errors;
        auto t = engine::Template::Load(car, errors);
        ASSERT_TRUE(t) << errors.ToString();
        engine::GameObject* go = engine::Instantiate(*t, engine::Vector3{0, 0.05f, 0}, engine::Quaternion::identity());
        ASSERT_NE(go, nullptr);
        this->car = go->GetComponent<CarController>();
        ASSERT_NE(this->car, nullptr);
        // A camera behind the car, so the car counts as seen (impacts are only heard from seen cars).
        auto* cam = engine::GameObject::Create("Camera");
        cam->transform()->SetPosition({0, 3, -10});
        cam->AddComponent<engine::Camera>();
        engine_->RunFrames(1);
        sfx = this->car->VehicleSFX<CarSFX>();
        ASSERT_NE(sfx, nullptr);
        if (listen) {
            sfx->AddStudioListiner();
            this->car->IsPlayerVehicle = true;
        }
    }
    void TearDown() override {
        engine_.reset();
        engine::Assets::Clear();
    }

    // Holds the car still with its engine at `rpm`: the car's own steps no longer run, the sound reads
    // what the test writes.
    void HoldEngine(float rpm) {
        car->SetEnabled(false);
        car->RB->SetIsKinematic(true);
        car->EngineIsOn = true;
        car->EngineRPM = rpm;
    }
    // Drives the car with a script of control keys (see CarDriveScript).
    void Drive(const std::string& json) {
        std::string error;
        auto script = CarDriveScript::Parse(json, error);
        ASSERT_TRUE(script) << error;
        auto* driver = car->gameObject()->AddComponent<CarScriptedControl>();
        driver->SetScript(*script);
        car->CarControl = driver;
    }

    // A static wall across the road `z` metres ahead.
    engine::GameObject* AddWall(float z) {
        auto* wall = engine::GameObject::Create("Wall");
        wall->transform()->SetPosition({0, 1, z});
        wall->AddComponent<engine::BoxCollider>()->SetSize({30, 2, 1});
        return wall;
    }

    // Mix samples from second `from` for `length` seconds.
    std::vector<float> Slice(float from, float length) const {
        const std::size_t a = static_cast<std::size_t>(from * kRate);
        const std::size_t b = std::min(mix.size(), a + static_cast<std::size_t>(length * kRate));
        return a < b ? std::vector<float>(mix.begin() + static_cast<long>(a), mix.begin() + static_cast<long>(b))
                     : std::vector<float>{};
    }
    float Now() const { return static_cast<float>(mix.size()) / kRate; }

    static float Rms(const std::vector<float>& s) {
        double sum = 0;
        for (float v : s) sum += static_cast<double>(v) * v;
        return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
    }
    // Power at frequency f (Goertzel) over a Hann window.
    static double PowerAt(const std::vector<float>& s, double f) {
        const double w = 2.0 * std::numbers::pi * f / kRate;
        const double c = 2.0 * std::cos(w);
        double s1 = 0, s2 = 0;
        const double n = static_cast<double>(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n);
            const double s0 = s[i] * hann + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - c * s1 * s2;
    }
    // The strongest frequency between lo and hi Hz, in steps of `step`.
    static double DominantFrequency(const std::vector<float>& s, double lo, double hi, double step = 0.5) {
        double best = lo, bestPower = -1;
        for (double f = lo; f <= hi; f += step)
            if (double p = PowerAt(s, f); p > bestPower) {
                bestPower = p;
                best = f;
            }
        return best;
    }

    std::unique_ptr<engine::Engine> engine_;
    engine::NullAudioBackend* null_ = nullptr;
    CarController* car = nullptr;
    CarSFX* sfx = nullptr;
    std::vector<float> mix;  // mono: the mean of the two channels
};

}  // namespace curbside::scenarios
