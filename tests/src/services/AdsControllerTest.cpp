// The advertising front over the SDK stand-ins: one controller for the whole run, consent at launch,
// the banner, the 30-second interstitial gap from the last close, the rewarded skip, the app-open
// cycle with its four-hour expiry, and every failure logged with the game going on.
#include "src/services/AdsController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/DateTime.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/sdk/AdMediation.h"
#include "engine/sdk/AppStateEventNotifier.h"
#include "engine/sdk/ConsentInformation.h"
#include "engine/sdk/SdkOverlay.h"
#include "engine/sdk/SdkRuntime.h"
#include "engine/ui/InterfaceSetup.h"
#include "src/game/GameController.h"
#include "src/game/Orb_LoadLevel.h"
#include "tests/support/TempDir.h"

namespace curbside::testing {
namespace {

using engine::DateTime;
using engine::sdk::AppState;
using engine::sdk::AppStateEventNotifier;
using Kind = engine::sdk::SdkOverlay::FullScreenKind;

// The whole text counts, including the space at its end.
constexpr const char* kClosedLine = "Interstitial closed from: Curbside House Ads -> Resume Game ";

// Runs the controller in a real engine with three small scenes and a frozen clock. Tests move the
// clock by hand, script the SDK's answers through Script() and act as the player through
// Overlay(). Frames have to run between an action and its check, so that callbacks and scene loads
// get their turn.
class AdsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        dataDir_ = testsupport::UniqueTempPath("curbside-ads");
        std::filesystem::remove_all(dataDir_);
        engine::PlayerPrefs::SetDataDirectory(dataDir_);
        engine::Screen::SetSize(1280, 720);
        engine::Time::SetTimeScale(1.0f);
        // With the clock stopped, times can be compared for equality, such as an expiry of exactly
        // now plus four hours. Only the tests move it on.
        DateTime::Freeze();
        // Put back to the system setting, so a NeverSleep found later must come from the
        // controller.
        engine::Screen::SetSleepTimeout(engine::SleepTimeout::SystemSetting);
        NewEngine();
    }
    // A fresh engine, as at a launch of the game, with the test's scenes.
    void NewEngine() {
        // On the first call there is no engine and no subscription yet. On later calls the old
        // handler goes first, or each load would be recorded twice.
        if (engine_)
            engine::SceneManager::sceneLoaded().Unsubscribe(loads_);
        // The old engine is destroyed before the new one is built. Assigning the new one directly
        // would have both alive at once while it is constructed.
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine::InstallInputAndInterface(*engine_);
        // "Boot" holds the controller, as the splash does; "Play" and "Later" stand for the scenes after.
        engine::SceneManager::ClearBuild();
        // Scenes are registered anew each time, after the list is cleared, so a second engine in
        // the same test does not find them twice.
        engine::SceneManager::AddToBuild("Boot", [](engine::Scene& s) {
            engine::GameObject::Create("Services", s)->AddComponent<AdsController>();
            return true;
        });
        engine::SceneManager::AddToBuild("Play", [](engine::Scene& s) {
            engine::GameObject::Create("Marker", s);
            return true;
        });
        // Holds a second controller, to check what happens when one already exists.
        engine::SceneManager::AddToBuild("Later", [](engine::Scene& s) {
            engine::GameObject::Create("Second Services", s)->AddComponent<AdsController>();
            return true;
        });
        // The handler captures the fixture, so it has to be unsubscribed before the fixture goes
        // away; TearDown does that first.
        loads_ = engine::SceneManager::sceneLoaded().Subscribe([this](engine::Scene& s) { loaded_.push_back(s.name()); });
    }
    void TearDown() override {
        engine::SceneManager::sceneLoaded().Unsubscribe(loads_);
        engine_.reset();
        engine::SceneManager::ClearBuild();
        // The frozen clock is shared by the whole process and would otherwise stay stopped for
        // later tests.
        DateTime::Thaw();
        std::filesystem::remove_all(dataDir_);
    }

    // Looked up at each call and not stored, because NewEngine replaces the engine during some
    // tests and a kept reference could go stale.
    engine::sdk::SdkScript& Script() { return engine::sdk::SdkRuntime::Current().script; }
    engine::sdk::SdkOverlay& Overlay() { return engine::sdk::SdkRuntime::Current().overlay(); }
    void Frames(int n) { engine_->RunFrames(n); }

    // Launches "Boot" and lets the controller start (consent, banner, first app-open load).
    AdsController* Launch() {
        // These checks do not stop the test, since a fatal gtest assertion cannot be used in a
        // function that returns a value. Callers that go on after a failure may hold a null
        // pointer.
        EXPECT_TRUE(engine::SceneManager::LoadSceneImmediate("Boot"));
        Frames(5);
        AdsController* ads = AdsController::Instance();
        EXPECT_NE(ads, nullptr);
        return ads;
    }
    // Shows an interstitial through the controller and closes it; false when none came.
    bool InterstitialShownAndClosed(AdsController* ads) {
        // One frame lets the advertisement come up, and one after the close lets the controller
        // hear of it and note the time. When nothing came up, the overlay is left as it was.
        ads->ShowInterstitialAd();
        Frames(1);
        if (Overlay().fullScreen() != Kind::Interstitial)
            return false;
        Overlay().CloseFullScreen();
        Frames(1);
        return true;
    }
    std::string Active() const { return engine::SceneManager::GetActiveScene().name(); }
    // A game controller whose start would need a whole game scene; its operations do not.
    static GameController* IdleGameController() {
        auto* go = engine::GameObject::Create("GameController");
        // Deactivated before the component is added, so the controller's start does not run, while
        // its methods can still be called.
        go->SetActive(false);
        return go->AddComponent<GameController>();
    }
    // Makes a new controller for each call, because the restart reloads the scene and takes the
    // previous one with it.
    static void RestartFromAGameController() { IdleGameController()->RestartScene(); }

    std::unique_ptr<engine::Engine> engine_;
    std::filesystem::path dataDir_;
    engine::EventToken loads_ = 0;
    std::vector<std::string> loaded_;
};

TEST_F(AdsControllerTest, AtLaunchItKeepsTheScreenAwakeStartsTheBannerAndLoadsAnAppOpenAd) {
    engine::LogCapture log;
    AdsController* ads = Launch();
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
    EXPECT_TRUE(engine::sdk::AdMediation::Instance().initialized());
    EXPECT_TRUE(engine::sdk::AdMediation::Instance().isBannerShowing());
    ASSERT_NE(ads->appOpenAd(), nullptr);
    EXPECT_EQ(ads->adUnitId(), "curbside-house/app-open/1") << "from the settings";
    // An exact match is possible because the clock has not moved since the load.
    EXPECT_EQ(ads->expireTime(), DateTime::Now() + std::chrono::hours(4));
    EXPECT_EQ(log.Count("Loading app open ad."), 1);
    const std::vector<std::string> infos = log.infos();
    // Matches only the beginning of the line, as the rest of the response id is not fixed. Exactly
    // one such line is expected.
    EXPECT_EQ(std::count_if(infos.begin(), infos.end(),
                            [](const std::string& l) {
                                return l.starts_with("App open ad loaded with response : { ResponseId: house-");
                            }),
              1);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(AdsControllerTest, TheControllerSurvivesSceneLoadsAndASecondOneDestroysItself) {
    AdsController* first = Launch();
    engine::SceneManager::LoadScene("Later");
    // The load does not happen inside the call, and the second controller then needs a frame to be
    // removed.
    Frames(2);
    ASSERT_EQ(Active(), "Later");
    // The same pointer as before the load: the first controller is kept, not replaced by an equal
    // one.
    EXPECT_EQ(AdsController::Instance(), first);
    EXPECT_EQ(engine::GameObject::Find("Second Services"), nullptr) << "the second one's object is gone";
    EXPECT_NE(engine::GameObject::Find("Services"), nullptr);
    EXPECT_EQ(engine::FindObjectsOfType<AdsController>().size(), 1u);
}

TEST_F(AdsControllerTest, InterstitialsKeepThirtySecondsFromTheLastClose) {
    engine::LogCapture log;
    AdsController* ads = Launch();
    // Nothing has been closed since launch, so no gap holds back this first request. Its close
    // starts the gap measured below.
    ASSERT_TRUE(InterstitialShownAndClosed(ads)) << "the first request after launch is shown";
    EXPECT_EQ(log.Count(kClosedLine), 1);
    EXPECT_EQ(ads->adShownTime(), DateTime::Now());

    struct Case {
        double secondsAfterClose;
        bool shown;
    };
    // The limit is inclusive: 29.9 seconds is refused and exactly 30 is allowed. The last case
    // shows that a long wait does no harm.
    const Case cases[] = {{10, false}, {29.9, false}, {30, true}, {300, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsAfterClose);
        // Read afresh in each round, because a shown advertisement moves the start of the gap. The
        // case of 300 therefore counts from the close made in the case of 30.
        const DateTime::TimePoint closed = ads->adShownTime();
        DateTime::Freeze(closed + DateTime::Seconds(c.secondsAfterClose));
        EXPECT_EQ(InterstitialShownAndClosed(ads), c.shown);
        // The static rule gets the same two times and has to agree with what was really shown.
        EXPECT_EQ(AdsController::InterstitialDue(closed, DateTime::Now()), c.shown);
        if (!c.shown)
            DateTime::Freeze(closed);  // nothing closed: the gap still runs from the same close
    }
}

TEST_F(AdsControllerTest, TwoSceneLoadsTenSecondsApartAfterACloseShowOneInterstitial) {
    AdsController* ads = Launch();
    ASSERT_TRUE(InterstitialShownAndClosed(ads));
    // Goes to "Play" first, so that the restarts below reload that scene and not "Boot" with its
    // controller.
    engine::SceneManager::LoadScene("Play");
    Frames(1);
    // Makes the first restart due. It shows an advertisement that is closed at once, and 10
    // seconds later the second restart falls inside the new gap, so the count ends at 1.
    DateTime::Advance(DateTime::Seconds(30));
    int shown = 0;
    for (int load = 0; load < 2; ++load) {
        loaded_.clear();
        RestartFromAGameController();
        Frames(1);
        // Checked after a single frame while the advertisement may still be up, so the scene must
        // have loaded behind it.
        EXPECT_EQ(loaded_, std::vector<std::string>{"Play"}) << "the load does not wait for the advertisement";
        if (Overlay().fullScreen() == Kind::Interstitial) {
            ++shown;
            Overlay().CloseFullScreen();
            Frames(1);
        }
        DateTime::Advance(DateTime::Seconds(10));
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(AdsControllerTest, AnInterstitialThatNeverClosesDoesNotRestartTheGap) {
    AdsController* ads = Launch();
    // The time is noted before anything is shown; it has to stay the same, since only a close may
    // move it.
    const DateTime::TimePoint before = ads->adShownTime();
    ads->ShowInterstitialAd();
    Frames(1);
    ASSERT_EQ(Overlay().fullScreen(), Kind::Interstitial);
    ads->ShowInterstitialAd();  // accepted here, refused by the package while one is up
    Frames(1);
    EXPECT_EQ(ads->adShownTime(), before);
}

TEST_F(AdsControllerTest, ARewardedVideoSkipsALevelOnlyWhenWatchedToTheEnd) {
    struct Case {
        const char* name;
        int stored;  // -1: no "CurrentLevel"
        bool watched;
        int expected;  // -1: still absent
        const char* line;
    };
    // A watched video raises the stored level by one: 3 becomes 4. With nothing stored the level
    // counts as 1, so it becomes 2. Closing early writes nothing, not even a first value.
    const Case cases[] = {
        {"closed early", 3, false, 3, "Closed rewarded from: Curbside House Ads -> Completed False"},
        {"watched", 3, true, 4, "Closed rewarded from: Curbside House Ads -> Completed True"},
        {"watched, no level stored", -1, true, 2, "Closed rewarded from: Curbside House Ads -> Completed True"},
        {"closed early, no level stored", -1, false, -1, "Closed rewarded from: Curbside House Ads -> Completed False"},
    };
    AdsController* ads = Launch();
    // At 0.02 s a frame, the 60 frames of a watched case make 1.2 s, past this length, and the 10
    // frames of a case closed early make 0.2 s.
    Script().rewardedSeconds = 1.0f;
    engine::SceneManager::LoadScene("Play");
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        // The key is deleted outright, since the case before may have left a level in it.
        if (c.stored < 0)
            engine::PlayerPrefs::DeleteKey(GameController::kCurrentLevelKey);
        else
            engine::PlayerPrefs::SetInt(GameController::kCurrentLevelKey, c.stored);
        loaded_.clear();
        ads->ShowRewardedAd();
        Frames(c.watched ? 60 : 10);
        ASSERT_EQ(Overlay().fullScreen(), Kind::Rewarded);
        Overlay().CloseFullScreen();
        Frames(2);
        EXPECT_EQ(log.Count(c.line), 1);
        // The default of -1 tells an absent key from a stored level, which matches the -1 in the
        // table.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(GameController::kCurrentLevelKey, -1), c.expected);
        // A completed video reloads the scene once; an early close must cause no load at all.
        EXPECT_EQ(loaded_, c.watched ? std::vector<std::string>{"Play"} : std::vector<std::string>{})
            << "the game scene reloads by its build index";
        EXPECT_EQ(Active(), "Play");
    }
}

TEST_F(AdsControllerTest, TheGameControllerAsksTheFrontForInterstitialsAndTheRewardedSkip) {
    Launch();
    // The menu's play button first.
    auto* menu = engine::GameObject::Create("Menu")->AddComponent<Orb_LoadLevel>();
    Frames(1);
    // No interstitial has been closed since launch, so the menu's request is not held back by the
    // gap.
    menu->LoadScene("Play");
    Frames(3);
    ASSERT_EQ(Active(), "Play");
    ASSERT_EQ(Overlay().fullScreen(), Kind::Interstitial) << "asked for by the menu, up over the game scene";
    Overlay().CloseFullScreen();
    Frames(1);

    // Created after "Play" has become the active scene, so it is not lost in the change from
    // "Boot".
    GameController* game = IdleGameController();
    engine::LogCapture log;
    game->SkipToNextLevel();
    Frames(1);
    EXPECT_EQ(Overlay().fullScreen(), Kind::Rewarded);
    EXPECT_TRUE(log.Contains("Show Rewarded Ad!"));
    Overlay().CloseFullScreen();  // early: nothing changes
    Frames(2);
    EXPECT_TRUE(log.Contains("Closed rewarded from: Curbside House Ads -> Completed False"));

    // The clock has stood still since the menu's interstitial was closed, so 30 seconds is just
    // enough for the next one.
    DateTime::Advance(DateTime::Seconds(30));
    game->RestartScene();
    Frames(1);
    EXPECT_EQ(Overlay().fullScreen(), Kind::Interstitial) << "shown over the reloaded scene";
    Overlay().CloseFullScreen();
    Frames(1);
    DateTime::Advance(DateTime::Seconds(30));
    // A new controller is needed, because the restart above reloaded the scene in which the
    // earlier one lived.
    IdleGameController()->NextLevel();
    Frames(1);
    EXPECT_EQ(Overlay().fullScreen(), Kind::Interstitial) << "next level";
}

TEST_F(AdsControllerTest, ForegroundReturnsShowTheAppOpenAdWithinFourHoursAndLoadAFreshOneAfter) {
    // Scripted before the launch, because the first app-open ad is loaded during it.
    Script().appOpenPaid = engine::sdk::AdValue{1500, "EUR"};
    AdsController* ads = Launch();
    // Starts after the launch, so the first load is not in this log and the single load counted
    // below is the replacement.
    engine::LogCapture log;
    AppStateEventNotifier::Simulate(AppState::Background);
    Frames(1);
    EXPECT_TRUE(log.Contains("App State changed to : Background"));
    EXPECT_EQ(Overlay().fullScreen(), Kind::None);

    // Three hours is inside the four-hour life of the ad loaded at launch, so that same ad can be
    // shown.
    DateTime::Advance(std::chrono::hours(3));
    AppStateEventNotifier::Simulate(AppState::Foreground);
    Frames(2);
    EXPECT_TRUE(log.Contains("App State changed to : Foreground"));
    EXPECT_TRUE(log.Contains("Showing app open ad."));
    EXPECT_EQ(Overlay().fullScreen(), Kind::AppOpen);
    EXPECT_TRUE(log.Contains("App open ad full screen content opened."));
    EXPECT_TRUE(log.Contains("App open ad recorded an impression."));
    EXPECT_TRUE(log.Contains("App open ad paid 1500 EUR."));
    // The press counts as a click and also ends the ad, so both lines are expected after it.
    Overlay().PressFullScreenAction();
    Frames(2);
    EXPECT_TRUE(log.Contains("App open ad was clicked."));
    EXPECT_TRUE(log.Contains("App open ad full screen content closed."));
    EXPECT_EQ(log.Count("Destroying app open ad."), 1);
    EXPECT_EQ(log.Count("Loading app open ad."), 1) << "a new one is loaded at once";
    ASSERT_NE(ads->appOpenAd(), nullptr);
    EXPECT_TRUE(ads->appOpenAd()->CanShowAd());

    log.Clear();
    // The replacement was loaded at hour three and runs out at hour seven. This moves the clock
    // one second past that.
    DateTime::Advance(std::chrono::hours(4) + std::chrono::seconds(1));
    AppStateEventNotifier::Simulate(AppState::Foreground);
    Frames(2);
    EXPECT_EQ(Overlay().fullScreen(), Kind::None) << "an expired ad is never shown";
    EXPECT_EQ(log.errors(), std::vector<std::string>{"App open ad is not ready yet."});
    // The failed attempt starts a new load itself, so the next return to the foreground has an ad
    // ready.
    EXPECT_EQ(log.Count("Loading app open ad."), 1);
    EXPECT_EQ(ads->expireTime(), DateTime::Now() + std::chrono::hours(4)) << "the fresh one is good for four hours";
}

TEST_F(AdsControllerTest, FirstLaunchAsksForConsentAndALaterLaunchGrantsIt) {
    // The consent is read right after the form is asked for, before the player answers it.
    Launch();
    auto& mediation = engine::sdk::AdMediation::Instance();
    EXPECT_TRUE(Overlay().dialogVisible());
    EXPECT_EQ(Overlay().dialogTitle(), "Your privacy, your call");
    // The dialog is still open, so there is no consent to pass on yet.
    EXPECT_FALSE(mediation.userConsent());
    Overlay().AnswerDialog(true);
    Frames(2);
    EXPECT_FALSE(mediation.userConsent()) << "set nowhere but after the form was asked for";
    EXPECT_EQ(engine::PlayerPrefs::GetInt(engine::sdk::ConsentInformation::kAnswerKey), 1);

    // The next launch: a new engine, the answer on record.
    NewEngine();
    Launch();
    EXPECT_FALSE(Overlay().dialogVisible());
    EXPECT_TRUE(engine::sdk::AdMediation::Instance().userConsent());
}

// A decline is an answer too: the next launch finds consent "obtained" but must not tell the
// mediation the player consented.
TEST_F(AdsControllerTest, ADeclineIsNeverPassedOnAsConsent) {
    Launch();
    ASSERT_TRUE(Overlay().dialogVisible());
    Overlay().AnswerDialog(false);
    Frames(2);
    // A refusal is stored as 2 and an agreement as 1, so the two remain distinct in the next
    // launch.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(engine::sdk::ConsentInformation::kAnswerKey), 2);
    NewEngine();
    Launch();
    EXPECT_FALSE(Overlay().dialogVisible());
    // The status is the same after either answer, so it only says that the player has answered.
    // Whether to grant consent must depend on the answer itself.
    EXPECT_EQ(engine::sdk::ConsentInformation::GetConsentStatus(), engine::sdk::ConsentStatus::Obtained);
    EXPECT_FALSE(engine::sdk::AdMediation::Instance().userConsent());
}

TEST_F(AdsControllerTest, EveryFailureIsLoggedAndTheGameGoesOn) {
    using engine::sdk::AdError;
    using engine::sdk::FormError;
    using engine::sdk::LoadAdError;
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*script)(engine::sdk::SdkScript&);
        std::vector<std::string> errors;
    };
    // Each row lists the errors in order. A failing load gives three: at launch, then "not ready"
    // on the return to the foreground, then the retry that fails as well. When the ad merely says
    // it cannot show, the retry loads without an error and one line remains. The consent failures
    // give one line each, and the ad still shows.
    const Case cases[] = {
        {"consent update", [](engine::sdk::SdkScript& s) { s.consentUpdateError = FormError{1, "Consent update failed."}; },
         {"Consent update failed."}},
        {"consent form load", [](engine::sdk::SdkScript& s) { s.consentFormLoadError = FormError{2, "Form load failed."}; },
         {"Form load failed."}},
        {"consent form show", [](engine::sdk::SdkScript& s) { s.consentFormShowError = FormError{3, "Form show failed."}; },
         {"Form show failed."}},
        {"app-open load",
         [](engine::sdk::SdkScript& s) { s.appOpenLoadError = LoadAdError{{4, "No fill."}}; },
         {"App open ad failed to load an ad with error : No fill.", "App open ad is not ready yet.",
          "App open ad failed to load an ad with error : No fill."}},
        {"null ad", [](engine::sdk::SdkScript& s) { s.appOpenNullAd = true; },
         {"Unexpected error: App open ad load event fired with  null ad and null error.",
          "App open ad is not ready yet.",
          "Unexpected error: App open ad load event fired with  null ad and null error."}},
        {"app-open show",
         [](engine::sdk::SdkScript& s) { s.appOpenShowError = AdError{5, "Show failed."}; },
         {"App open ad failed to open full screen content with error : Show failed."}},
        {"ad says it cannot show", [](engine::sdk::SdkScript& s) { s.appOpenCanShow = false; },
         {"App open ad is not ready yet."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets any stored consent answer, so the form is asked for again and its failures can
        // occur in every row that needs them.
        engine::PlayerPrefs::DeleteAll();
        NewEngine();
        // The script has to be set on the new engine and before the launch, which is when the
        // consent steps and the first load take place.
        c.script(Script());
        engine::LogCapture log;
        AdsController* ads = Launch();
        ASSERT_NE(ads, nullptr);
        AppStateEventNotifier::Simulate(AppState::Foreground);
        Frames(3);
        EXPECT_EQ(log.errors(), c.errors);
        if (Overlay().fullScreen() == Kind::AppOpen) {  // the flows that did not fail show it
            // An interstitial is refused while another full-screen ad is up, so this one has to be
            // closed before the last check.
            Overlay().CloseFullScreen();
            Frames(2);
        }
        // The game goes on: the banner stands and an interstitial still shows.
        EXPECT_TRUE(engine::sdk::AdMediation::Instance().isBannerShowing());
        // Each row has its own fresh launch with no earlier close, so the gap cannot be the reason
        // for a missing interstitial.
        EXPECT_TRUE(InterstitialShownAndClosed(ads));
    }
}

}  // namespace
}  // namespace curbside::testing
