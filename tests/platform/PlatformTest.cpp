/*
 * Checks the platform layer without a window: SDL events are built by hand and handed to
 * EventPump::Dispatch, and the results are read back from the static Application, Screen and
 * Cursor state. Subscribers and listeners record what reaches them, which lets the tests check
 * order and repeats as well as final values. This state outlives a single test, so the quality
 * level is put back and the subscriptions and listeners are removed before their tests end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/Cursor.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"

using namespace engine;

namespace {
SDL_Event WindowEvent(Uint8 kind, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

// The hook runs inside the dispatch, after the event is recorded, so a test can change the
// listener list while the pump is still walking it.
struct Recorder : SdlEventListener {
    std::vector<Uint32> seen;
    std::function<void()> onEvent;
    void OnSdlEvent(const SDL_Event& e) override {
        seen.push_back(e.type);
        if (onEvent)
            onEvent();
    }
};
}  // namespace

TEST(QualitySettings, FourLevelsFromCheapToRich) {
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High", "Ultra"}));
    const auto& l = QualitySettings::levels();
    // Starts at 1 because each level is compared with the one before. Shadow resolution and
    // anti-aliasing may tie between neighbours, but draw distance must strictly grow.
    for (std::size_t i = 1; i < l.size(); ++i) {
        EXPECT_GE(l[i].shadowResolution, l[i - 1].shadowResolution);
        EXPECT_GE(l[i].antiAliasing, l[i - 1].antiAliasing);
        EXPECT_GT(l[i].drawDistance, l[i - 1].drawDistance);
    }
    EXPECT_EQ(l[0].shadowResolution, 0) << "Low draws no shadows";

    const int before = QualitySettings::GetQualityLevel();
    QualitySettings::SetQualityLevel(3);
    EXPECT_EQ(QualitySettings::current().name, "Ultra");
    QualitySettings::SetQualityLevel(9);  // a stale saved index still selects a real level
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
    // Out-of-range indices clamp to the nearest end: 9 became 3, the last of the four levels, and
    // -1 becomes 0.
    QualitySettings::SetQualityLevel(-1);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_LT(QualitySettings::DefaultLevel(true), QualitySettings::DefaultLevel(false));
    QualitySettings::SetQualityLevel(before);
}

TEST(Application, FocusAndBackgroundAreReportedOncePerChange) {
    std::vector<bool> focus, paused;
    auto t1 = Application::focusChanged().Subscribe([&](bool f) { focus.push_back(f); });
    auto t2 = Application::pauseChanged().Subscribe([&](bool p) { paused.push_back(p); });

    EventPump::Dispatch(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EventPump::Dispatch(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(Application::isFocused());
    // Minimising and entering the background both lead to the same paused state, so the pair
    // yields a single true. The foreground event alone then ends the pause, with no restore event
    // needed.
    EventPump::Dispatch(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    SDL_Event bg{};
    bg.type = SDL_APP_DIDENTERBACKGROUND;  // the phone's home button after minimising: no repeat
    EventPump::Dispatch(bg);
    EXPECT_TRUE(Application::isInBackground());
    SDL_Event fg{};
    fg.type = SDL_APP_DIDENTERFOREGROUND;
    EventPump::Dispatch(fg);
    EventPump::Dispatch(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));

    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
    EXPECT_EQ(paused, (std::vector<bool>{true, false}));
    // Both lambdas hold references to the local vectors, so they must be unsubscribed before the
    // test returns; a later event would otherwise write to vectors that are gone.
    Application::focusChanged().Unsubscribe(t1);
    Application::pauseChanged().Unsubscribe(t2);
}

TEST(EventPump, ListenersGetEveryEventInOrderAndMayLeaveMidway) {
    Recorder a, b;
    EventPump::AddListener(&a);
    EventPump::AddListener(&b);
    EventPump::AddListener(&a);                          // twice is once
    a.onEvent = [&] { EventPump::RemoveListener(&b); };  // b is skipped from here on
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EventPump::Dispatch(key);
    EXPECT_EQ(a.seen.size(), 1u);
    EXPECT_TRUE(b.seen.empty());
    // One removal is enough although a was added twice, which the final count of 0 confirms. It
    // also matters because the pump holds pointers to objects on this stack.
    EventPump::RemoveListener(&a);
    EventPump::Dispatch(key);
    EXPECT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(EventPump::listenerCount(), 0);
}

TEST(Screen, HeadlessSizeFollowsResizeEventsAndSettingsWaitForAWindow) {
    ASSERT_FALSE(Application::hasWindow());
    EventPump::Dispatch(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600));
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
    // Neither value is usable as a size, and the width from the last resize event stays at 800.
    Screen::SetSize(0, -5);  // nonsense is ignored
    EXPECT_EQ(Screen::width(), 800);

    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);
    Cursor::SetLockState(CursorLockMode::Confined);
    EXPECT_EQ(Cursor::lockState(), CursorLockMode::Confined);
    Cursor::SetLockState(CursorLockMode::None);

    Application::SetTargetFrameRate(30);
    EXPECT_EQ(Application::targetFrameRate(), 30);
    Application::WaitForNextFrame();  // no window: returns at once
    Application::SetTargetFrameRate(60);
}
