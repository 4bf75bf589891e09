// The mediation stand-in: the banner at the top, an interstitial that covers the screen until its
// close button, a rewarded video whose countdown decides whether it was completed, and an empty
// inventory that shows nothing and never calls back.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/LogCapture.h"
#include "engine/sdk/AdMediation.h"
#include "engine/sdk/SdkOverlay.h"
#include "engine/ui/Text.h"
#include "tests/sdk/SdkTestSupport.h"

namespace sdktest {
namespace {

using namespace engine::sdk;

// Drives the mediation singleton through a headless overlay, advancing time by hand with Frames. A
// request returns at once and its banner or full-screen card is looked for a frame later; closing
// a card is likewise followed by one more frame before its callback is expected. Script() sets
// what the inventory will answer and must be changed before the request it is meant to affect.
// Results are read from the overlay's object tree, from the callbacks' captured locals and from
// the captured log.
class AdMediationTest : public SdkTest {
protected:
    // The base SetUp runs first, since the tests rely on the runtime and script it provides.
    // Initialize then makes the singleton accept requests; an AdMediation without that call
    // refuses them, as two of the tests below check.
    void SetUp() override {
        SdkTest::SetUp();
        mediation_ = &AdMediation::Instance();
        mediation_->Initialize();
    }
    // A path that finds no object gives the marker text instead of a null dereference, so a failed
    // comparison shows that the label was absent. An object that is found must carry a Text
    // component.
    static std::string TextOf(const std::string& path) {
        engine::GameObject* go = engine::GameObject::Find(path);
        return go ? go->GetComponent<engine::Text>()->text() : std::string("<hidden>");
    }
    AdMediation* mediation_ = nullptr;
};

TEST_F(AdMediationTest, TheBannerAppearsAtTheTopAFrameLaterAndHides) {
    // The call only queues the banner: isBannerShowing stays false until the next frame has run.
    mediation_->ShowBanner(BannerPosition::Top, BannerType::Banner);
    EXPECT_FALSE(mediation_->isBannerShowing());
    Frames(1);
    ASSERT_TRUE(mediation_->isBannerShowing());
    const engine::Rect r = engine::GameObject::Find("SDK Overlay/Banner")
                               ->GetComponent<engine::RectTransform>()
                               ->worldRect();
    // The overlay measures 1280 by 720 with y growing upward, so the top edge is yMax 720 and a
    // centred banner has its middle at 1280 / 2 = 640.
    EXPECT_NEAR(r.yMax(), 720.0f, 0.5f) << "against the top edge";
    EXPECT_NEAR(r.center().x, 640.0f, 0.5f);
    EXPECT_FALSE(TextOf("SDK Overlay/Banner/Title").empty()) << "a house advertisement of the game";
    mediation_->HideBanner();
    EXPECT_FALSE(mediation_->isBannerShowing());

    // Hidden before it arrived: it does not come.
    mediation_->ShowBanner(BannerPosition::Top, BannerType::Banner);
    // Hiding has to cancel a request still on its way, not just a visible banner. Two frames are
    // run because the banner would have arrived in the first.
    mediation_->HideBanner();
    Frames(2);
    EXPECT_FALSE(mediation_->isBannerShowing());
}

TEST_F(AdMediationTest, AnInterstitialCoversTheScreenUntilClosedAndReportsItsAdvertiserAFrameLater) {
    // Both requests write into the same list, so a callback from the refused one would show up as
    // "second" and a repeated callback as an extra entry.
    std::vector<std::string> closedBy;
    mediation_->ShowInterstitial([&](const std::string& a) { closedBy.push_back(a); });
    Frames(1);
    ASSERT_TRUE(mediation_->isInterstitialShowing());
    const engine::Rect r = engine::GameObject::Find("SDK Overlay/FullScreen")
                               ->GetComponent<engine::RectTransform>()
                               ->worldRect();
    EXPECT_NEAR(r.width, 1280.0f, 0.5f);
    EXPECT_NEAR(r.height, 720.0f, 0.5f);

    // A second request while it is up is refused, not stacked.
    mediation_->ShowInterstitial([&](const std::string&) { closedBy.push_back("second"); });
    // Twenty frames without a click show that the card does not close by itself and that the
    // refused request does not report late.
    Frames(20);
    EXPECT_TRUE(closedBy.empty());

    Click("SDK Overlay/FullScreen/Card/Close");
    EXPECT_FALSE(mediation_->isInterstitialShowing());
    EXPECT_TRUE(closedBy.empty()) << "reported in the frame after the close";
    Frames(1);
    EXPECT_EQ(closedBy, (std::vector<std::string>{"Curbside House Ads"}));
    // The extra frames check that the callback fires once and is not raised again in later frames.
    Frames(5);
    EXPECT_EQ(closedBy.size(), 1u);
}

TEST_F(AdMediationTest, ARewardedVideoIsCompletedOnlyWhenItsCountdownRanOut) {
    struct Case {
        const char* name;
        float watchSeconds;
        bool completed;
        const char* closeLabel;
    };
    const Case cases[] = {
        {"closed at once", 0.0f, false, "Skip"},
        {"closed a moment before the end", 2.9f, false, "Skip"},
        {"watched to the end", 3.1f, true, "Close"},
    };
    // Set once before the loop, so each case plays against the same 3 second countdown.
    Script().rewardedSeconds = 3.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An optional keeps "not called back yet" apart from "called back with false", which a
        // plain bool would merge.
        std::optional<bool> completed;
        std::string advertiser;
        mediation_->ShowRewardedVideo([&](bool done, const std::string& a) {
            completed = done;
            advertiser = a;
        });
        Frames(1);
        ASSERT_TRUE(mediation_->isRewardedShowing());
        EXPECT_EQ(TextOf("SDK Overlay/FullScreen/Card/Countdown"), "Reward in 3 s");
        // Converts seconds to frames of 0.02 s. Adding 0.5 rounds to nearest, because the cast
        // truncates and a float quotient may land just under a whole number. So 2.9 s gives 145
        // frames and 3.1 s gives 155, five on either side of the 150 that 3 s needs, and 0 s gives
        // none.
        Frames(static_cast<int>(c.watchSeconds / 0.02f + 0.5f));
        // The label is read before the click, while the card is still up. It changes from Skip to
        // Close at the same point at which closing starts to count as completed.
        EXPECT_EQ(TextOf("SDK Overlay/FullScreen/Card/Close/Label"), c.closeLabel);
        Click("SDK Overlay/FullScreen/Card/Close");
        Frames(1);
        ASSERT_TRUE(completed.has_value());
        EXPECT_EQ(*completed, c.completed);
        EXPECT_EQ(advertiser, "Curbside House Ads");
    }
}

TEST_F(AdMediationTest, TheCountdownRunsWhileTheGameIsPaused) {
    Script().rewardedSeconds = 1.0f;
    std::optional<bool> completed;
    mediation_->ShowRewardedVideo([&](bool done, const std::string&) { completed = done; });
    // With the time scale at zero, scaled time stands still, so the countdown can only finish if
    // it runs on unscaled time. Sixty frames of 0.02 s make 1.2 s, a little more than the 1 s
    // required.
    engine::Time::SetTimeScale(0.0f);
    Frames(60);
    // The countdown has to stop at zero: running on past its end would leave about -0.2 here.
    EXPECT_FLOAT_EQ(runtime_->overlay().countdownRemaining(), 0.0f);
    runtime_->overlay().CloseFullScreen();
    Frames(1);
    EXPECT_EQ(completed, std::optional<bool>(true));
}

// Either format asked for while the other is up is refused with a line naming it, and never calls back;
// an uninitialised package names the format it refused too.
TEST_F(AdMediationTest, AFullScreenRequestWhileAnotherIsUpOrBeforeInitialisingIsRefusedByName) {
    struct Case {
        const char* name;
        bool rewardedFirst;
        const char* busyLine;
        const char* uninitialisedLine;
    };
    const Case cases[] = {
        {"a rewarded video over an interstitial", false,
         "[AdMediation] an advertisement is already on screen; rewarded video not shown",
         "[AdMediation] rewarded video requested before the package was initialised"},
        {"an interstitial over a rewarded video", true,
         "[AdMediation] an advertisement is already on screen; interstitial not shown",
         "[AdMediation] interstitial requested before the package was initialised"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the line counts below start from zero and do not include
        // the previous case.
        engine::LogCapture log;
        int refusedCalls = 0;
        // Takes the mediation object as a parameter so that the same request can go to the
        // initialised singleton and, later, to one that was not initialised. It asks for the
        // format that is not on screen.
        const auto askSecond = [&](AdMediation& m) {
            if (c.rewardedFirst)
                m.ShowInterstitial([&](const std::string&) { ++refusedCalls; });
            else
                m.ShowRewardedVideo([&](bool, const std::string&) { ++refusedCalls; });
        };
        // A null callback is accepted; the first advertisement is only there to occupy the screen.
        if (c.rewardedFirst)
            mediation_->ShowRewardedVideo(nullptr);
        else
            mediation_->ShowInterstitial(nullptr);
        askSecond(*mediation_);  // refused while the first is still on its way
        Frames(1);
        const auto first =
            c.rewardedFirst ? SdkOverlay::FullScreenKind::Rewarded : SdkOverlay::FullScreenKind::Interstitial;
        ASSERT_EQ(runtime_->overlay().fullScreen(), first);
        askSecond(*mediation_);  // and while it is up
        Frames(2);
        EXPECT_EQ(runtime_->overlay().fullScreen(), first);
        // Two refusals, one before the first card appeared and one while it was up, give two
        // identical lines. A pending request therefore blocks the screen as much as a visible
        // card.
        EXPECT_EQ(log.Count(c.busyLine), 2);
        // The screen is cleared before the uninitialised object is asked, so its refusal cannot be
        // put down to a busy screen.
        runtime_->overlay().CloseFullScreen();
        Frames(2);
        EXPECT_EQ(refusedCalls, 0);

        AdMediation fresh;  // never initialised
        askSecond(fresh);
        Frames(2);
        EXPECT_EQ(runtime_->overlay().fullScreen(), SdkOverlay::FullScreenKind::None);
        EXPECT_EQ(log.Count(c.uninitialisedLine), 1);
        EXPECT_EQ(refusedCalls, 0);
    }
}

TEST_F(AdMediationTest, AnEmptyInventoryOrAnUninitialisedPackageShowsNothingAndNeverCallsBack) {
    engine::LogCapture log;
    int calls = 0;
    // The fill switches belong to the script, not to a mediation object, so they also apply to the
    // second instance created below.
    Script().interstitialFill = false;
    Script().rewardedFill = false;
    Script().bannerFill = false;
    mediation_->ShowInterstitial([&](const std::string&) { ++calls; });
    mediation_->ShowRewardedVideo([&](bool, const std::string&) { ++calls; });
    mediation_->ShowBanner(BannerPosition::Top, BannerType::Banner);
    Frames(10);
    EXPECT_EQ(runtime_->overlay().fullScreen(), SdkOverlay::FullScreenKind::None);
    EXPECT_FALSE(mediation_->isBannerShowing());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.Count("[AdMediation] no interstitial available"), 1);

    AdMediation fresh;  // never initialised
    // Fill is turned back on so that only the missing Initialize can explain why nothing is shown.
    Script().interstitialFill = true;
    fresh.ShowInterstitial([&](const std::string&) { ++calls; });
    Frames(3);
    EXPECT_EQ(runtime_->overlay().fullScreen(), SdkOverlay::FullScreenKind::None);
    // The capture covers the whole test, so the three unfilled requests and the uninitialised one
    // may log only one error between them.
    EXPECT_EQ(log.errors().size(), 1u);
}

}  // namespace
}  // namespace sdktest
