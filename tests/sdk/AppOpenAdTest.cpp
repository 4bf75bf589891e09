// The app-open advertisement's stand-in: loading (and its scripted failures), the card shown once,
// its events a frame later, and a destroyed ad that raises nothing more.
#include <optional>
#include <string>
#include <vector>

#include "engine/sdk/AppOpenAd.h"
#include "engine/sdk/SdkOverlay.h"
#include "tests/sdk/SdkTestSupport.h"

namespace sdktest {
namespace {

using namespace engine::sdk;

// Loads app-open ads from scripted answers, shows them on the overlay and compares the events they
// raise with an expected list. LoadNow waits out the frame a load takes, Record subscribes to the
// ad before Show, and the events land in one vector, so their order is checked along with their
// content. Show changes the overlay at once but its events arrive a frame later, which is why the
// tests step a frame between acting and comparing.
class AppOpenAdTest : public SdkTest {
protected:
    struct Result {
        std::shared_ptr<AppOpenAd> ad;
        std::optional<LoadAdError> error;
        // Tells an answer with neither ad nor error apart from no answer at all; both leave the
        // other two fields empty.
        bool called = false;
    };
    Result LoadNow(const std::string& unit = "unit") {
        Result r;
        AppOpenAd::Load(unit, AdRequest{}, [&](std::shared_ptr<AppOpenAd> ad, std::optional<LoadAdError> e) {
            r.ad = std::move(ad);
            r.error = e;
            r.called = true;
        });
        // The load must not answer inside the call. The callback writes to the local r by
        // reference, so it has to run before this function returns, which the single frame below
        // ensures. EXPECT is used because gtest's ASSERT macros need a function returning void.
        EXPECT_FALSE(r.called);
        Frames(1);
        EXPECT_TRUE(r.called);
        return r;
    }
    // Notes every event of the ad by name.
    void Record(AppOpenAd& ad) {
        // The handlers capture the fixture, so they may only fire while it is alive. The amount
        // and currency are joined into one string: 1500 and EUR become "paid 1500 EUR".
        ad.OnAdPaid.Subscribe([this](AdValue v) { events.push_back("paid " + std::to_string(v.Value) + " " + v.CurrencyCode); });
        ad.OnAdImpressionRecorded.Subscribe([this] { events.push_back("impression"); });
        ad.OnAdClicked.Subscribe([this] { events.push_back("clicked"); });
        ad.OnAdFullScreenContentOpened.Subscribe([this] { events.push_back("opened"); });
        ad.OnAdFullScreenContentClosed.Subscribe([this] { events.push_back("closed"); });
        ad.OnAdFullScreenContentFailed.Subscribe(
            [this](std::optional<AdError> e) { events.push_back("failed: " + (e ? e->Message : std::string())); });
    }
    std::vector<std::string> events;
};

TEST_F(AppOpenAdTest, LoadAnswersWithAnAdOrTheScriptedFailure) {
    Result ok = LoadNow();
    ASSERT_NE(ok.ad, nullptr);
    EXPECT_FALSE(ok.error.has_value());
    EXPECT_TRUE(ok.ad->CanShowAd());
    ASSERT_NE(ok.ad->GetResponseInfo(), nullptr);

    Result empty = LoadNow("");
    EXPECT_EQ(empty.ad, nullptr);
    ASSERT_TRUE(empty.error.has_value()) << "an empty ad unit id is refused";

    Script().appOpenLoadError = LoadAdError{{2, "No fill."}};
    Result failed = LoadNow();
    EXPECT_EQ(failed.ad, nullptr);
    EXPECT_EQ(failed.error->Message, "No fill.");
    // Scripted answers persist across loads, so each is undone before the next step; otherwise
    // this error would also decide the following load.
    Script().appOpenLoadError.reset();

    // A third outcome besides success and failure: the callback gets a null ad and no error, so a
    // caller cannot take a missing error as proof of an ad.
    Script().appOpenNullAd = true;
    Result nothing = LoadNow();
    EXPECT_EQ(nothing.ad, nullptr);
    EXPECT_FALSE(nothing.error.has_value());
    Script().appOpenNullAd = false;

    Script().appOpenResponseInfo = false;
    EXPECT_EQ(LoadNow().ad->GetResponseInfo(), nullptr);
}

TEST_F(AppOpenAdTest, ShownOnceItsCardRaisesOpenedImpressionPaidClickedAndClosedInLaterFrames) {
    Script().appOpenPaid = AdValue{1500, "EUR"};
    auto ad = LoadNow().ad;
    ASSERT_NE(ad, nullptr);
    Record(*ad);
    ad->Show();
    EXPECT_TRUE(events.empty());
    // The card is up as soon as Show returns, and the ad is spent from that moment, before its
    // opened event has been raised.
    EXPECT_EQ(runtime_->overlay().fullScreen(), SdkOverlay::FullScreenKind::AppOpen);
    EXPECT_FALSE(ad->CanShowAd()) << "an app-open ad shows once";
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid 1500 EUR"}));
    events.clear();
    Click("SDK Overlay/FullScreen/Card/Action");
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"clicked", "closed"})) << "a tap follows the ad and leaves it";
    EXPECT_EQ(runtime_->overlay().fullScreen(), SdkOverlay::FullScreenKind::None);

    events.clear();
    // A second Show is reported through the failed event, a frame later like the others, and
    // raises no opened event.
    ad->Show();
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"failed: The ad has already been shown."}));
}

TEST_F(AppOpenAdTest, AScriptedShowErrorFailsAndADestroyedAdRaisesNothing) {
    // This error applies to showing only, so the load that follows still delivers an ad.
    Script().appOpenShowError = AdError{6, "Activity gone."};
    auto ad = LoadNow().ad;
    Record(*ad);
    ad->Show();
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"failed: Activity gone."}));
    EXPECT_EQ(runtime_->overlay().fullScreen(), SdkOverlay::FullScreenKind::None);
    // Cleared so that the next ad really opens its card and has events pending when it is
    // destroyed.
    Script().appOpenShowError.reset();

    events.clear();
    auto shown = LoadNow().ad;
    Record(*shown);
    shown->Show();
    // The test still holds the shared pointer, so the silence must come from Destroy itself and
    // not from the object going away. It has to drop the events queued by Show and take down the
    // card.
    shown->Destroy();  // before its events arrive, and while its card is up
    Frames(3);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(runtime_->overlay().fullScreen(), SdkOverlay::FullScreenKind::None);
}

}  // namespace
}  // namespace sdktest
