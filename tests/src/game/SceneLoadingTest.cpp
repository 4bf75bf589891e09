// The splash's menu loader and the menu's car preview with its loading routine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Slider.h"
#include "src/game/Orb_LoadLevel.h"
#include "src/game/Orb_LoadMainMenu.h"
#include "tests/src/player/PlayerTestSupport.h"

namespace curbside::testing {
namespace {

// Every test starts in the scene "Untitled" with "Target" already in the build, so Active() tells
// whether a load has gone through.
class SceneLoadingTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // "Target" holds a marker object, so a test sees when it has replaced the scene.
        engine::SceneManager::AddToBuild("Target", [](engine::Scene& s) {
            engine::GameObject::Create("Marker", s);
            return true;
        });
    }
    static std::string Active() { return engine::SceneManager::GetActiveScene().name(); }

    // A loader with three previews, a bar and a loading screen, as the menu scene holds them.
    Orb_LoadLevel* BuildMenu() {
        auto* go = engine::GameObject::Create("SceneLoader");
        // Inactive until the cars, the bar and the loading screen are in place, because the loader
        // sets all of them up when it starts.
        go->SetActive(false);
        auto* loader = go->AddComponent<Orb_LoadLevel>();
        for (const char* n : {"CarA", "CarB", "CarC"}) loader->CarList.emplace_back(engine::GameObject::Create(n));
        loader->slide = engine::GameObject::Create("Bar")->AddComponent<engine::Slider>();
        // Half full, so that the 0 found after the start proves a reset.
        loader->slide->SetValue(0.5f);
        loader->Loading = engine::GameObject::Create("Loading");
        loader->ActiveCar = 2;  // a stale value from the designer; start shows the first car
        go->SetActive(true);
        engine_->RunFrames(1);
        return loader;
    }
    // One flag per car in list order, so {true, false, false} means that the first car alone is
    // shown. It reads each object's own flag.
    static std::vector<bool> Shown(const Orb_LoadLevel* loader) {
        std::vector<bool> v;
        for (const auto& car : loader->CarList) v.push_back(car->activeSelf());
        return v;
    }
};

using Shows = std::vector<bool>;

TEST_F(SceneLoadingTest, StartShowsTheFirstCarAndHidesTheLoadingScreen) {
    Orb_LoadLevel* loader = BuildMenu();
    EXPECT_EQ(loader->ActiveCar, 0);
    EXPECT_EQ(Shown(loader), (Shows{true, false, false}));
    EXPECT_FLOAT_EQ(loader->slide->value(), 0.0f);
    EXPECT_FALSE(loader->Loading->activeSelf());
}

TEST_F(SceneLoadingTest, NextAndPreviousStopAtTheEndsOfTheList) {
    Orb_LoadLevel* loader = BuildMenu();
    loader->SelectPrevCar();  // at the first car: nothing happens
    EXPECT_EQ(loader->ActiveCar, 0);
    EXPECT_EQ(Shown(loader), (Shows{true, false, false}));
    // Three steps on a list of three: 0 to 1, 1 to 2, and the third does nothing.
    for (int i = 0; i < 3; ++i) loader->SelectNextCar();
    EXPECT_EQ(loader->ActiveCar, 2) << "no wrap-around after the last car";
    EXPECT_EQ(Shown(loader), (Shows{false, false, true}));
    // One step back from 2 must show the second car. Had the refused step still moved the index to
    // 3, this would show the third car instead.
    loader->SelectPrevCar();
    EXPECT_EQ(Shown(loader), (Shows{false, true, false}));
}

TEST_F(SceneLoadingTest, TheShownCarIsLoggedWhenItChanges) {
    // Opened before the loader is built, because the first car is logged while the loader starts.
    engine::LogCapture log;
    Orb_LoadLevel* loader = BuildMenu();
    // The count of 1 after these extra frames shows that the line comes with a change and not with
    // each frame.
    engine_->RunFrames(5);
    EXPECT_EQ(log.Count("ActiveCar: 0"), 1);
    loader->SelectNextCar();
    // The selection itself is immediate, but the log line needs a frame.
    engine_->RunFrames(1);
    EXPECT_EQ(log.Count("ActiveCar: 1"), 1);
}

TEST_F(SceneLoadingTest, ReturningToTheMenuShowsTheFirstCarAgain) {
    // The bar and the loading screen are left unset here, so the loader must also work without
    // them. The same builder serves both visits to the menu.
    engine::SceneManager::AddToBuild("Menu", [](engine::Scene& s) {
        auto* go = engine::GameObject::Create("SceneLoader", s);
        auto* loader = go->AddComponent<Orb_LoadLevel>();
        for (const char* n : {"CarA", "CarB", "CarC"})
            loader->CarList.emplace_back(engine::GameObject::Create(n, s));
        return true;
    });
    // This call brings the scene in at once, unlike LoadScene, which needs a frame.
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Menu"));
    engine_->RunFrames(1);
    auto loaders = engine::FindObjectsOfType<Orb_LoadLevel>();
    ASSERT_EQ(loaders.size(), 1u);
    // Two steps, to index 2, so that the 0 expected after the return cannot be a leftover.
    loaders[0]->SelectNextCar();
    loaders[0]->SelectNextCar();
    engine::SceneManager::LoadScene("Target");
    engine_->RunFrames(1);
    engine::SceneManager::LoadScene("Menu");
    // One frame to carry out the load and one for the new loader to start.
    engine_->RunFrames(2);
    // Looked up again because the earlier pointers belong to the scene that was replaced.
    loaders = engine::FindObjectsOfType<Orb_LoadLevel>();
    ASSERT_EQ(loaders.size(), 1u);
    EXPECT_EQ(loaders[0]->ActiveCar, 0);
    EXPECT_EQ(Shown(loaders[0]), (Shows{true, false, false}));
}

TEST_F(SceneLoadingTest, LoadSceneShowsTheLoadingScreenAndTheBarCreepsUntilTheSceneIsReplaced) {
    Orb_LoadLevel* loader = BuildMenu();
    // Belongs to the menu scene, so it may only be read until that scene is replaced; the last
    // read comes before the five frames below.
    engine::Slider* bar = loader->slide.get();
    // The loader's start left the bar at 0. The call itself takes it to 0.1 and the next frame to
    // 0.2, while the scene is still loading in the background.
    loader->LoadScene("Target");
    EXPECT_TRUE(loader->Loading->activeSelf());
    EXPECT_NEAR(bar->value(), 0.1f, 1e-6f) << "the first step comes at once";
    engine_->RunFrames(1);
    EXPECT_NEAR(bar->value(), 0.2f, 1e-6f);
    EXPECT_EQ(Active(), "Untitled");
    engine_->RunFrames(5);
    EXPECT_EQ(Active(), "Target");
    EXPECT_NE(engine::GameObject::Find("Marker"), nullptr);
}

TEST_F(SceneLoadingTest, ALoadThatFailsGivesTheMenuBack) {
    Orb_LoadLevel* loader = BuildMenu();
    // Opened after the menu is built, so that the single error counted below can only come from
    // the load.
    engine::LogCapture log;
    loader->LoadScene("NoSuchScene");
    // The scene never changes here, so the loader stays alive and can still be read.
    engine_->RunFrames(2);
    EXPECT_FALSE(loader->IsLoading());
    EXPECT_FALSE(loader->Loading->activeSelf()) << "no loading screen over a menu that stays";
    EXPECT_FLOAT_EQ(loader->slide->value(), 0.0f);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("NoSuchScene"), std::string::npos) << log.errors()[0];
}

TEST_F(SceneLoadingTest, TheSplashHoldsItsBarForTwoSecondsThenLoadsTheMenu) {
    auto* go = engine::GameObject::Create("Loader");
    go->SetActive(false);
    auto* splash = go->AddComponent<Orb_LoadMainMenu>();
    splash->TargetSceneName = "Target";
    splash->slide = engine::GameObject::Create("Bar")->AddComponent<engine::Slider>();
    // The splash does not reset its bar as the menu's loader does: it holds 0.3 through the wait,
    // and the first step of the load makes it 0.4.
    splash->slide->SetValue(0.3f);
    go->SetActive(true);
    engine_->RunFrames(99);  // 1.98 s
    EXPECT_FLOAT_EQ(splash->slide->value(), 0.3f);
    EXPECT_EQ(Active(), "Untitled");
    // At 0.02 s a frame, these two end at 2.00 s and 2.02 s.
    engine_->RunFrames(2);  // the wait ends and the load starts
    EXPECT_NEAR(splash->slide->value(), 0.4f, 1e-6f);
    EXPECT_EQ(Active(), "Untitled") << "a background load takes a few frames";
    engine_->RunFrames(5);
    EXPECT_EQ(Active(), "Target");
}

// The limit is tested before the step and not after it: 1.0 still goes to 1.1, while 1.05 is
// returned unchanged. From a start of at most 1 the value therefore ends no higher than 1.1.
TEST(LoadingBar, CreepsByATenthWhileAtMostOne) {
    EXPECT_NEAR(Orb_LoadMainMenu::AdvanceBar(0.0f), 0.1f, 1e-6f);
    EXPECT_NEAR(Orb_LoadMainMenu::AdvanceBar(1.0f), 1.1f, 1e-6f) << "the slider itself keeps it at its top";
    EXPECT_FLOAT_EQ(Orb_LoadMainMenu::AdvanceBar(1.05f), 1.05f);
}

}  // namespace
}  // namespace curbside::testing
