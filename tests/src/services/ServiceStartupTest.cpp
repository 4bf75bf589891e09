// The two start-up components: the app-services dependency check with its continuation off the frame
// thread, and the push SDK initialised with the settings' id before its permission prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/sdk/CirrusApp.h"
#include "engine/sdk/PushNotifications.h"
#include "engine/sdk/SdkOverlay.h"
#include "engine/sdk/SdkRuntime.h"
#include "engine/ui/InterfaceSetup.h"
#include "src/services/AppServicesStartup.h"
#include "src/services/PushNotificationsStartup.h"
#include "tests/support/TempDir.h"

namespace curbside::testing {
namespace {

namespace sdk = engine::sdk;

// Gives each test a headless engine stepping a fixed 0.02 s per frame, with content loaded from
// the source tree and player prefs kept in a temporary folder of its own. The SDK app state is
// process-wide and outlives the engine, so it has to be reset separately.
class ServiceStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        dataDir_ = testsupport::UniqueTempPath("curbside-services");
        std::filesystem::remove_all(dataDir_);
        // Preferences must point at the emptied folder before the engine and its components exist,
        // so that no answer saved by an earlier run can be read.
        engine::PlayerPrefs::SetDataDirectory(dataDir_);
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine::InstallInputAndInterface(*engine_);
    }
    void TearDown() override {
        // The engine goes first, so its components are gone before the SDK state is reset and the
        // folder deleted.
        engine_.reset();
        sdk::CirrusApp::ResetForTests();
        std::filesystem::remove_all(dataDir_);
    }
    std::unique_ptr<engine::Engine> engine_;
    std::filesystem::path dataDir_;
};

TEST_F(ServiceStartupTest, TheDependencyCheckBringsUpTheDefaultAppOrLogsTheMissingStatus) {
    struct Case {
        // An empty value scripts no status at all, and the check is then expected to succeed.
        std::optional<sdk::DependencyStatus> scripted;
        std::vector<std::string> errors;
        bool appCreated;
    };
    const Case cases[] = {
        {std::nullopt, {}, true},
        {sdk::DependencyStatus::UnavailableMissing, {"Could not resolve all Cirrus dependencies: UnavailableMissing"}, false},
        {sdk::DependencyStatus::UnavailableUpdaterequired,
         {"Could not resolve all Cirrus dependencies: UnavailableUpdaterequired"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errors.empty() ? "available" : c.errors.front());
        sdk::CirrusApp::ResetForTests();
        sdk::SdkRuntime::Current().script.dependencyStatus = c.scripted;
        // A new capture for each case keeps the previous case's errors out of the comparison.
        engine::LogCapture log;
        auto* startup = engine::GameObject::Create("Services")->AddComponent<AppServicesStartup>();
        engine_->RunFrames(1);
        ASSERT_TRUE(startup->dependencyCheck().valid());
        // The continuation runs off the frame thread, so running frames alone doesn't guarantee
        // that it has logged; waiting here makes the log checks repeatable.
        startup->dependencyCheck().Wait();
        EXPECT_EQ(log.errors(), c.errors);
        // Comparing with the flag also proves the message absent in the two failing cases.
        EXPECT_EQ(log.Contains("[Cirrus] default app created for project curbside-game"), c.appCreated);
        engine_->RunFrames(5);  // the game goes on; nothing runs twice
        // The loop destroys none of its objects, so a second check by this component or an earlier
        // one would raise the count.
        EXPECT_EQ(log.errors().size(), c.errors.size());
    }
}

TEST_F(ServiceStartupTest, PushIsInitialisedWithTheSettingsIdThenAsksForPermission) {
    engine::GameObject::Create("Services")->AddComponent<PushNotificationsStartup>();
    engine_->RunFrames(4);
    sdk::PushNotifications& push = sdk::PushNotifications::Default();
    EXPECT_TRUE(push.initialized());
    EXPECT_EQ(push.appId(), "0f3c9a52-7d41-4e8b-9a6c-2b5e1d7f8c34");
    sdk::SdkOverlay& overlay = sdk::SdkRuntime::Current().overlay();
    // Stops the test here if no prompt is up, because the title and the answer below need one.
    ASSERT_TRUE(overlay.dialogVisible());
    EXPECT_EQ(overlay.dialogTitle(), "Stay in the loop?");
    overlay.AnswerDialog(true);
    engine_->RunFrames(2);
    // Acceptance is stored as 1 under the answer key, within two frames of the reply.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(sdk::PushNotifications::kAnswerKey), 1);
}

}  // namespace
}  // namespace curbside::testing
