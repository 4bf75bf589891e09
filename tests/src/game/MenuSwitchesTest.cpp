// The scene menu with its Escape toggle and cursor, and the quality and frame-rate switches.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/Cursor.h"
#include "engine/platform/QualitySettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "src/game/Menu.h"
#include "src/game/QualitySwitch.h"
#include "src/game/TargetFrameSwitch.h"
#include "tests/src/player/PlayerTestSupport.h"

namespace curbside::testing {
namespace {

using engine::CursorLockMode;
using engine::KeyCode;

// Fixture for a menu assembled by hand. The order matters: a test registers its scenes first, then
// calls BuildMenu, and only then Escape or Shown, because menu_ is null until BuildMenu has set
// it.
class MenuTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // Menus built here get Locked as their CursorMode, and a shown menu sets None. Finding
        // Confined later therefore means the menu never wrote the cursor, which is what the phone
        // test checks.
        engine::Cursor::SetLockState(CursorLockMode::Confined);  // neither value a test expects
    }
    void TearDown() override {
        // The lock state is set through a static call and not on an object of the test, so it is
        // put back by hand.
        engine::Cursor::SetLockState(CursorLockMode::None);
        PlayerTest::TearDown();
    }
    void BuildScenes(int count) {
        // The scenes are named Scene0 up to Scene(count-1) and their builders create nothing. Most
        // of the menu tests need them only for the number of scenes in the build.
        for (int i = 0; i < count; ++i)
            engine::SceneManager::AddToBuild("Scene" + std::to_string(i), [](engine::Scene&) { return true; });
    }
    // The object is inactive while the component is added and its fields are filled, so the menu's
    // start-up code finds them set. That code runs inside SetActive(true): tests check the result
    // right after this call, without running a frame.
    Menu* BuildMenu(bool canHide) {
        auto* go = engine::GameObject::Create("Menu");
        go->SetActive(false);
        menu_ = go->AddComponent<Menu>();
        menu_->CanHideMainMenu = canHide;
        menu_->CursorMode = CursorLockMode::Locked;
        // The parents are objects of their own beside the menu's object, so hiding MainParent does
        // not switch off the component that must still hear the next Escape.
        menu_->MainParent = engine::GameObject::Create("Main");
        menu_->SplitScreenParent = engine::GameObject::Create("SplitScreen");
        menu_->HelpTextGO = engine::GameObject::Create("Help");
        go->SetActive(true);
        return menu_;
    }
    // The tap is only seen when a frame runs, so one frame follows it. One call is one press as
    // the menu sees it.
    void Escape() {
        input_->TapKey(KeyCode::Escape);
        engine_->RunFrames(1);
    }
    bool Shown() const { return menu_->MainParent->activeSelf(); }

    Menu* menu_ = nullptr;
};

TEST_F(MenuTest, EscapeShowsAndHidesAHideableMenuAndTheCursorFollows) {
    BuildScenes(3);
    BuildMenu(true);
    EXPECT_FALSE(Shown()) << "a hideable menu starts hidden";
    EXPECT_EQ(engine::Cursor::lockState(), CursorLockMode::Locked);
    // The hidden panel and the cursor are right as soon as the menu is activated; the split-screen
    // parent is checked after a frame has run.
    engine_->RunFrames(1);
    EXPECT_FALSE(menu_->SplitScreenParent->activeSelf()) << "split screen is never offered";
    Escape();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(engine::Cursor::lockState(), CursorLockMode::None) << "a shown menu frees the cursor";
    Escape();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(engine::Cursor::lockState(), CursorLockMode::Locked);
}

TEST_F(MenuTest, InABuildOfOneSceneEscapeAlwaysHidesTheMenu) {
    BuildScenes(1);
    BuildMenu(true);
    // The panel is forced visible so that the first Escape has something to hide. The second
    // Escape then tells hiding from toggling: a toggle would show the panel again.
    menu_->MainParent->SetActive(true);
    Escape();
    EXPECT_FALSE(Shown());
    Escape();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(engine::Cursor::lockState(), CursorLockMode::Locked);
}

TEST_F(MenuTest, AMenuThatCannotHideStaysShownWithAFreeCursor) {
    BuildScenes(3);
    BuildMenu(false);
    EXPECT_TRUE(Shown());
    // The cursor is free although CursorMode is Locked, because the panel is visible from the
    // start.
    EXPECT_EQ(engine::Cursor::lockState(), CursorLockMode::None);
    Escape();
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(menu_->HelpTextGO->activeSelf());
}

TEST_F(MenuTest, OnAPhoneTheHelpTextGoesAndTheCursorIsLeftAlone) {
    // The platform is switched before the menu is built, since the help text is already expected
    // to be gone when BuildMenu returns.
    engine::Platform::SetMobile(true);
    BuildScenes(3);
    BuildMenu(true);
    EXPECT_FALSE(menu_->HelpTextGO->activeSelf());
    EXPECT_EQ(engine::Cursor::lockState(), CursorLockMode::Confined);
    Escape();
    // Escape still toggles the panel on a phone; only the cursor handling is left out, so Confined
    // survives both the hidden and the shown state.
    EXPECT_TRUE(Shown());
    EXPECT_EQ(engine::Cursor::lockState(), CursorLockMode::Confined);
}

TEST_F(MenuTest, EachSceneButtonLoadsItsScene) {
    // The marker is created by the scene's builder, so finding it later proves that the scene was
    // really built and not just that the active name changed.
    engine::SceneManager::AddToBuild("Garage", [](engine::Scene& s) {
        engine::GameObject::Create("Marker", s);
        return true;
    });
    BuildScenes(1);
    // The menu is built by hand here because the buttons must be in ButtonScenes before
    // activation. MainParent, SplitScreenParent and HelpTextGO stay unset, so the menu has to
    // start and run without them.
    auto* go = engine::GameObject::Create("Menu");
    go->SetActive(false);
    auto* menu = go->AddComponent<Menu>();
    auto* garage = engine::GameObject::Create("GarageButton")->AddComponent<engine::Button>();
    auto* other = engine::GameObject::Create("OtherButton")->AddComponent<engine::Button>();
    menu->ButtonScenes.push_back({garage, SceneField{"", "Garage"}});
    // The second entry guards the pairing. If all the handlers used the last entry, the click on
    // the first button would load Scene0 instead of Garage.
    menu->ButtonScenes.push_back({other, SceneField{"", "Scene0"}});
    go->SetActive(true);
    engine_->RunFrames(1);
    garage->onClick.SafeInvoke();
    // The click only asks for the load; the frame carries it out.
    engine_->RunFrames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Garage");
    EXPECT_NE(engine::GameObject::Find("Marker"), nullptr);
}

class QualitySwitchTest : public PlayerTest {
protected:
    void TearDown() override {
        // The quality level is global to the process, so a level set by one test would be the
        // starting level of the next.
        engine::QualitySettings::SetQualityLevel(engine::QualitySettings::DefaultLevel(false));
        PlayerTest::TearDown();
    }
    // Every call adds a new switch and a new label, and text_ points to the newest one. A test
    // that builds in a loop therefore reads the label of the switch it has just made.
    QualitySwitch* Build() {
        auto* go = engine::GameObject::Create("Quality");
        text_ = engine::GameObject::Create("Label")->AddComponent<engine::Text>();
        go->SetActive(false);
        auto* sw = go->AddComponent<QualitySwitch>();
        sw->CurrentFpsText = text_;
        go->SetActive(true);
        engine_->RunFrames(1);
        return sw;
    }
    // Calls the handler directly, so neither the pointer position nor the layout plays a part.
    static void Click(QualitySwitch* sw) {
        engine::PointerEventData e;
        sw->OnPointerClick(e);
    }
    // Takes the name from the engine's own list, so the expected text follows a renamed level. The
    // level must be a valid index into that list.
    static std::string Label(int level) {
        return fmt::format("Quality: {0}", engine::QualitySettings::levels()[level].name);
    }
    engine::Text* text_ = nullptr;
};

TEST_F(QualitySwitchTest, FirstStartKeepsTheEnginesLevelAndStoresNothing) {
    // The wrap from 3 to 0 and the invalid level 9 in the tests below both rest on there being
    // four levels, 0 to 3.
    ASSERT_EQ(engine::QualitySettings::count(), 4);
    engine::QualitySettings::SetQualityLevel(1);
    Build();
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(text_->text(), Label(1));
    // Only a click stores a choice. Without a key, the next start follows the engine's level
    // again.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Quality"));
}

TEST_F(QualitySwitchTest, ClicksStepThroughTheLevelsWrapAfterTheLastAndStoreEachChoice) {
    struct Case {
        int stored, expected;
    };
    for (Case c : {Case{0, 1}, Case{2, 3}, Case{3, 0}}) {
        SCOPED_TRACE(c.stored);
        // Stored before Build because the switch reads the key when it starts. With four levels, 2
        // goes to 3, and 3 goes back to 0.
        engine::PlayerPrefs::SetInt("Quality", c.stored);
        QualitySwitch* sw = Build();
        EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.stored) << "start applies the stored level";
        EXPECT_EQ(text_->text(), Label(c.stored));
        Click(sw);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Quality", -1), c.expected);
        EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.expected);
        EXPECT_EQ(text_->text(), Label(c.expected));
    }
}

TEST_F(QualitySwitchTest, AStoredLevelTheEngineNoLongerHasCountsAsNone) {
    engine::QualitySettings::SetQualityLevel(2);
    engine::PlayerPrefs::SetInt("Quality", 9);
    QualitySwitch* sw = Build();
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(text_->text(), Label(2));
    // The step starts from the level in force, 2, and gives 3. Counting on from the stored 9 would
    // give 10, which wraps to 2, so the expected 3 tells the two apart.
    Click(sw);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Quality", -1), 3);
}

class TargetFrameSwitchTest : public PlayerTest {
protected:
    void TearDown() override {
        // The frame rate is global to the process as well and must not leak into later tests.
        engine::Application::SetTargetFrameRate(60);
        PlayerTest::TearDown();
    }
    TargetFrameSwitch* Build() {
        auto* go = engine::GameObject::Create("MaxFps");
        text_ = engine::GameObject::Create("Label")->AddComponent<engine::Text>();
        go->SetActive(false);
        auto* sw = go->AddComponent<TargetFrameSwitch>();
        sw->CurrentFpsText = text_;
        go->SetActive(true);
        engine_->RunFrames(1);
        return sw;
    }
    engine::Text* text_ = nullptr;
};

TEST_F(TargetFrameSwitchTest, StartsAt30OnAPhoneAnd60OnADesktopAndAClickToggles) {
    for (bool phone : {true, false}) {
        SCOPED_TRACE(phone ? "phone" : "desktop");
        engine::Platform::SetMobile(phone);
        // 45 is neither of the two rates, so finding 30 or 60 afterwards shows that the switch set
        // it at start.
        engine::Application::SetTargetFrameRate(45);
        TargetFrameSwitch* sw = Build();
        const int first = phone ? 30 : 60, second = phone ? 60 : 30;
        EXPECT_EQ(engine::Application::targetFrameRate(), first);
        EXPECT_EQ(text_->text(), fmt::format("Max FPS: {0}", first));
        engine::PointerEventData e;
        sw->OnPointerClick(e);
        EXPECT_EQ(engine::Application::targetFrameRate(), second);
        EXPECT_EQ(text_->text(), fmt::format("Max FPS: {0}", second));
        sw->OnPointerClick(e);
        EXPECT_EQ(engine::Application::targetFrameRate(), first);
    }
}

// The rule is static and needs no engine. Only 60 goes down to 30; anything else, 0 included, goes
// to 60, so an odd rate is back in the pair after one click.
TEST(TargetFrameRule, AnyRateButSixtyGoesToSixty) {
    EXPECT_EQ(TargetFrameSwitch::Toggled(60), 30);
    EXPECT_EQ(TargetFrameSwitch::Toggled(30), 60);
    EXPECT_EQ(TargetFrameSwitch::Toggled(0), 60);
}

}  // namespace
}  // namespace curbside::testing
