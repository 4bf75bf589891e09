/*
 * Gives a test its own headless engine, built before it and destroyed after it, which advances
 * when the test asks for frames. Content root, persisted store, clock and time scale belong to the
 * process, so they are set anew for each test. The runtime is fetched once the engine exists and
 * gives the test its script and overlay. Dialogs are answered as a player would, by clicking
 * elements found by path.
 */
#pragma once
// A headless engine at 0.02 s frames with input and the interface (so the stand-ins' buttons take
// clicks), the shipped content and a private persisted store, and the stand-ins' runtime.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/DateTime.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/sdk/CirrusApp.h"
#include "engine/sdk/SdkRuntime.h"
#include "engine/ui/InterfaceSetup.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TempDir.h"

namespace sdktest {

class SdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        dataDir_ = testsupport::UniqueTempPath("curbside-sdk");
        // Emptied before the engine is built, so no answer stored earlier can decide a test.
        std::filesystem::remove_all(dataDir_);
        engine::PlayerPrefs::SetDataDirectory(dataDir_);
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine::Screen::SetSize(1280, 720);
        input_ = &engine::InstallInputAndInterface(*engine_);
        // Parked outside the 1280 by 720 screen, so the pointer rests on no element until a click.
        input_->SetMousePosition({-100, -100});
        runtime_ = &engine::sdk::SdkRuntime::Current();
        engine::Time::SetTimeScale(1.0f);
        engine::DateTime::Freeze();
    }
    void TearDown() override {
        // The engine goes first, while the frozen clock and the data directory are still in place.
        engine_.reset();
        engine::sdk::CirrusApp::ResetForTests();
        engine::DateTime::Thaw();
        engine::Time::SetTimeScale(1.0f);
        std::filesystem::remove_all(dataDir_);
    }

    void Frames(int n) { engine_->RunFrames(n); }
    engine::sdk::SdkScript& Script() { return runtime_->script; }

    // A left click in the middle of the named interface element, as the mouse gives it.
    void Click(const std::string& path) {
        engine::GameObject* go = engine::GameObject::Find(path);
        // A failed assertion leaves this helper alone; the calling test runs on.
        ASSERT_NE(go, nullptr) << path;
        ASSERT_TRUE(go->activeInHierarchy()) << path;
        input_->SetMousePosition(go->GetComponent<engine::RectTransform>()->worldRect().center());
        input_->SetMouseButton(0, true);
        // Press and release get a frame each, so a click takes two frames.
        Frames(1);
        input_->SetMouseButton(0, false);
        Frames(1);
        input_->SetMousePosition({-100, -100});
    }
    // A missing element counts as not shown, so this also serves before the overlay is built.
    static bool Shown(const std::string& path) {
        engine::GameObject* go = engine::GameObject::Find(path);
        return go && go->activeInHierarchy();
    }

    std::unique_ptr<engine::Engine> engine_;
    engine::InputSystem* input_ = nullptr;
    engine::sdk::SdkRuntime* runtime_ = nullptr;
    std::filesystem::path dataDir_;
};

}  // namespace sdktest
