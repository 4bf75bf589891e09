// What the player sees of the advertising, drawn through OpenGL: the consent dialog over the splash,
// the banner over the game, an interstitial, a rewarded video's countdown and the app-open card.
// Needs a display: ctest runs it under xvfb-run with the "display" label.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/DateTime.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/sdk/AppStateEventNotifier.h"
#include "engine/sdk/SdkOverlay.h"
#include "engine/sdk/SdkRuntime.h"
#include "src/game/GameController.h"
#include "src/services/AdsController.h"
#include "tests/scenarios/GameTestSupport.h"
#include "tests/support/ScreenshotProbe.h"
#include "tests/scenarios/ShotScenarioFixture.h"

namespace curbside {
namespace {

using testsupport::Rgb;
using testsupport::SampleAround;
using Kind = engine::sdk::SdkOverlay::FullScreenKind;

class AdsScreenshot : public scenarios::ShotScenario {
protected:
    AdsScreenshot() : ShotScenario("curbside-ads-shot") {}
    void SetUp() override {
        ShotScenario::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(OpenGame(1280, 720, 3));
        engine::DateTime::Freeze();
    }
    void TearDown() override {
        ShotScenario::TearDown();
        engine::DateTime::Thaw();
    }
    engine::sdk::SdkOverlay& Overlay() { return engine::sdk::SdkRuntime::Current().overlay(); }
};

TEST_F(AdsScreenshot, ConsentBannerInterstitialRewardedAndAppOpen) {
    // First launch: the consent dialog over the splash.
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Splash"));
    engine_->RunFrames(10);
    // Both start-up dialogs are asked for in the splash's first frames; the notification prompt is
    // the quicker to arrive.
    ASSERT_EQ(Overlay().dialogTitle(), "Stay in the loop?");
    Overlay().AnswerDialog(false);
    engine_->RunFrames(2);
    ASSERT_EQ(Overlay().dialogTitle(), "Your privacy, your call");
    auto consent = Shoot("ads_consent.png");
    ASSERT_TRUE(consent);
    // The light dialog box in the middle, the dimmed splash around it.
    EXPECT_GT(SampleAround(*consent, {640, 420, 0}).luma(), 0.85f) << SampleAround(*consent, {640, 420, 0});
    EXPECT_LT(SampleAround(*consent, {80, 360, 0}).luma(), 0.1f);
    Overlay().AnswerDialog(true);
    engine_->RunFrames(2);
    ASSERT_FALSE(Overlay().dialogVisible());

    // The game scene with the banner across the top.
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
    engine_->RunFrames(40);
    ASSERT_NE(AdsController::Instance(), nullptr) << "the front lives on from the splash";
    auto banner = Shoot("ads_banner_game.png");
    ASSERT_TRUE(banner);
    // The dark strip, 667 pixels wide and 73 high at this size, in the middle of the top edge; its
    // yellow "AD" tag near its left end.
    const Rgb strip = SampleAround(*banner, {955, 700, 0});
    EXPECT_LT(strip.luma(), 0.2f) << strip;
    const Rgb tag = SampleAround(*banner, {331, 684, 0});
    EXPECT_GT(tag.r, 0.8f) << tag;
    EXPECT_GT(tag.g, 0.65f) << tag;
    EXPECT_LT(tag.b, 0.4f) << tag;

    // An interstitial over everything, as the restart asks for it.
    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    AdsController::Instance()->ShowInterstitialAd();
    engine_->RunFrames(2);
    ASSERT_EQ(Overlay().fullScreen(), Kind::Interstitial);
    auto interstitial = Shoot("ads_interstitial.png");
    ASSERT_TRUE(interstitial);
    // The card's coloured stripe along its top edge and the close button at its top right.
    const Rgb stripe = SampleAround(*interstitial, {640, 589, 0});
    EXPECT_GT(stripe.r + stripe.g + stripe.b, 1.0f) << stripe;
    EXPECT_LT(SampleAround(*interstitial, {60, 60, 0}).luma(), 0.08f) << "the game is covered";
    Overlay().CloseFullScreen();
    engine_->RunFrames(2);

    // The rewarded video a second in: the countdown and its bar a fifth along.
    game->SkipToNextLevel();
    engine_->RunFrames(51);
    ASSERT_EQ(Overlay().fullScreen(), Kind::Rewarded);
    auto rewarded = Shoot("ads_rewarded.png");
    ASSERT_TRUE(rewarded);
    // The bar along the card's bottom edge (y ≈ 128): filled at its left, empty at its right.
    const Rgb filled = SampleAround(*rewarded, {240, 129, 0});
    const Rgb empty = SampleAround(*rewarded, {1000, 129, 0});
    EXPECT_GT(filled.luma(), empty.luma() + 0.2f) << filled << " vs " << empty;
    Overlay().CloseFullScreen();  // early: the level stays
    engine_->RunFrames(2);

    // Back from the background: the app-open card.
    engine::sdk::AppStateEventNotifier::Simulate(engine::sdk::AppState::Foreground);
    engine_->RunFrames(2);
    ASSERT_EQ(Overlay().fullScreen(), Kind::AppOpen);
    auto appOpen = Shoot("ads_app_open.png");
    ASSERT_TRUE(appOpen);
    EXPECT_LT(SampleAround(*appOpen, {60, 60, 0}).luma(), 0.08f);
}

}  // namespace
}  // namespace curbside
