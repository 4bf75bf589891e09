// The app-services stand-in's dependency check off the frame thread, and the push stand-in's
// permission prompt.
#include <atomic>
#include <fstream>
#include <thread>

#include "engine/core/LogCapture.h"
#include "engine/sdk/CirrusApp.h"
#include "engine/sdk/PushNotifications.h"
#include "engine/sdk/SdkOverlay.h"
#include "tests/sdk/SdkTestSupport.h"

namespace sdktest {
namespace {

using namespace engine::sdk;

TEST_F(SdkTest, TheCirrusConfigurationDecidesTheDependencyStatus) {
    struct Case {
        const char* name;
        const char* contents;  // null: no file
        DependencyStatus status;
    };
    const Case cases[] = {
        {"complete", R"({"project_id": "p", "app_id": "a"})", DependencyStatus::Available},
        {"missing", nullptr, DependencyStatus::UnavailableMissing},
        {"not JSON", "{ project_id", DependencyStatus::UnavailableInvalid},
        {"no app id", R"({"project_id": "p"})", DependencyStatus::UnavailableInvalid},
        {"app id not text", R"({"project_id": "p", "app_id": 3})", DependencyStatus::UnavailableInvalid},
    };
    // SetUp removed this directory, and an output stream creates no folders: without this line the
    // files would silently not be written and the complete case would read as missing.
    std::filesystem::create_directories(dataDir_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dataDir_ / "cirrus.json";
        // Each case starts without a file; otherwise the missing case would find the complete
        // configuration written just before it.
        std::filesystem::remove(file);
        // The temporary stream closes at the end of the statement, so the contents are on disk
        // before CheckConfig opens the file.
        if (c.contents)
            std::ofstream(file) << c.contents;
        EXPECT_EQ(CirrusApp::CheckConfig(file), c.status);
    }
    EXPECT_EQ(CirrusApp::CheckConfig(CirrusApp::ConfigPath()), DependencyStatus::Available) << "the shipped file";
}

TEST_F(SdkTest, TheDependencyCheckContinuesOnAnotherThreadAndCreatesTheDefaultAppOnce) {
    const std::thread::id main = std::this_thread::get_id();
    // Atomic because the continuation writes them from another thread while this one still runs.
    std::atomic<bool> elsewhere{false};
    std::atomic<CirrusApp*> app{nullptr};
    DependencyTask task = CirrusApp::CheckAndFixDependenciesAsync();
    task.ContinueWith([&](const DependencyTask& t) {
        elsewhere = std::this_thread::get_id() != main;
        if (t.Result() == DependencyStatus::Available)
            app = CirrusApp::DefaultInstance();
    });
    // The wait has to cover the continuation as well as the check: the lines below read what it
    // stored, and it holds references to locals of this test.
    task.Wait();
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_TRUE(elsewhere.load());
    ASSERT_NE(app.load(), nullptr);
    EXPECT_EQ(app.load()->projectId(), "curbside-game");
    // Asking again from the main thread gives the same app the continuation got, so the instance
    // is created once and shared.
    EXPECT_EQ(CirrusApp::DefaultInstance(), app.load());

    // A continuation attached after the check finished still runs, off the frame thread too.
    std::atomic<bool> late{false};
    task.ContinueWith([&](const DependencyTask&) { late = std::this_thread::get_id() != main; });
    task.Wait();
    EXPECT_TRUE(late.load());

    // The script overrides the configuration: the shipped file is still valid here, yet the
    // scripted status comes back.
    Script().dependencyStatus = DependencyStatus::UnavailableUpdating;
    DependencyTask scripted = CirrusApp::CheckAndFixDependenciesAsync();
    scripted.Wait();
    EXPECT_EQ(scripted.Result(), DependencyStatus::UnavailableUpdating);
}

TEST_F(SdkTest, ThePushPromptWaitsForInitialisationAsksOnceAndRemembersTheAnswer) {
    PushNotifications& push = PushNotifications::Default();
    push.Initialize("push-app");
    std::vector<bool> answers;
    // Asked straight after Initialize, before a frame has run, so the prompt has to be held until
    // the initialisation is through.
    push.PromptForPushNotificationsWithUserResponse([&](bool a) { answers.push_back(a); });
    Frames(3);
    EXPECT_TRUE(push.initialized());
    ASSERT_TRUE(Shown("SDK Overlay/Dialog/Box/Accept"));
    EXPECT_EQ(runtime_->overlay().dialogTitle(), "Stay in the loop?");
    Click("SDK Overlay/Dialog/Box/Decline");
    // One frame beyond the click's two, leaving time for the answer to be delivered.
    Frames(1);
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    // A refusal is stored as 2, so it can be told from a question that was never answered.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PushNotifications::kAnswerKey), 2);

    // Asked again (a later launch): the stored answer, no dialog.
    push.PromptForPushNotificationsWithUserResponse([&](bool a) { answers.push_back(a); });
    // The same three frames were enough for the first dialog to appear, so its absence now means
    // that none was asked for.
    Frames(3);
    EXPECT_FALSE(runtime_->overlay().dialogVisible());
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

TEST_F(SdkTest, PushWithoutAnApplicationIdLogsOneErrorAndNeverPrompts) {
    // Capturing starts before Initialize, because the first of the two expected lines is logged
    // for the empty id.
    engine::LogCapture log;
    PushNotifications& push = PushNotifications::Default();
    push.Initialize("");
    push.PromptForPushNotificationsWithUserResponse([](bool) {});
    Frames(3);
    EXPECT_FALSE(push.initialized());
    EXPECT_FALSE(runtime_->overlay().dialogVisible());
    // Both calls leave a line of their own, compared in order: first the refused initialisation,
    // then the prompt that came without it.
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"[Push] not initialised: the application id is empty",
                                                      "[Push] permission prompt before the SDK was initialised"}));
}

TEST_F(SdkTest, TwoDialogsAskedTogetherShowOneAfterTheOther) {
    SdkOverlay& overlay = runtime_->overlay();
    std::vector<std::string> answers;
    // Both requests are made before a frame runs, so the second has to wait in line and must not
    // replace the first.
    overlay.ShowDialog({"First", "", "Yes", "No"}, [&](bool a) { answers.push_back(a ? "first yes" : "first no"); });
    overlay.ShowDialog({"Second", "", "Yes", "No"}, [&](bool a) { answers.push_back(a ? "second yes" : "second no"); });
    Frames(1);
    EXPECT_EQ(overlay.dialogTitle(), "First");
    Click("SDK Overlay/Dialog/Box/Accept");
    // The two frames of the click are enough for the first dialog to close and the second to take
    // its place, so the same button paths now answer the second.
    EXPECT_EQ(overlay.dialogTitle(), "Second");
    Click("SDK Overlay/Dialog/Box/Decline");
    EXPECT_FALSE(overlay.dialogVisible());
    EXPECT_EQ(answers, (std::vector<std::string>{"first yes", "second no"}));
}

}  // namespace
}  // namespace sdktest
