// Answers of the stand-ins come back on the main thread in a later frame, never inside the call that
// asked; the platform's background and foreground reach the advertising SDK's notification.
#include <SDL2/SDL_events.h>

#include <vector>

#include "engine/platform/Application.h"
#include "engine/sdk/AppStateEventNotifier.h"
#include "tests/sdk/SdkTestSupport.h"

namespace sdktest {
namespace {

using engine::sdk::AppState;

TEST_F(SdkTest, APostedAnswerArrivesAtTheStartOfTheNextFrameAndOneItPostsAFrameLater) {
    std::vector<int> seen;
    runtime_->Post([&] {
        seen.push_back(engine::Time::frameCount());
        runtime_->Post([&] { seen.push_back(engine::Time::frameCount()); });
    });
    EXPECT_TRUE(seen.empty()) << "never inside the call";
    const int now = engine::Time::frameCount();
    Frames(3);
    EXPECT_EQ(seen, (std::vector<int>{now + 1, now + 2}));
    EXPECT_EQ(runtime_->pendingCount(), 0);
}

TEST_F(SdkTest, MinimisingAndRestoringTheWindowIsReportedAsBackgroundAndForeground) {
    std::vector<AppState> states;
    engine::sdk::AppStateEventNotifier::AppStateChanged().Subscribe([&](AppState s) { states.push_back(s); });
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    engine::Application::HandleEvent(e);
    EXPECT_TRUE(states.empty());
    Frames(1);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    engine::Application::HandleEvent(e);
    Frames(1);
    EXPECT_EQ(states, (std::vector<AppState>{AppState::Background, AppState::Foreground}));
    EXPECT_STREQ(engine::sdk::ToString(AppState::Foreground), "Foreground");
}

}  // namespace
}  // namespace sdktest
