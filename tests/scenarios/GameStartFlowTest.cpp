// The game from its first frame, headless: the splash loads the menu, a click on the next-car button
// turns the stand to the second car, a click on play loads the game behind the loading screen, and
// the game starts on the saved level. Also which scene the command line starts in.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/game/CarPreview.h"
#include "src/game/GameController.h"
#include "src/game/GameScenes.h"
#include "src/game/Orb_LoadLevel.h"
#include "tests/scenarios/GameTestSupport.h"
#include "tests/support/TempDir.h"

namespace curbside {
namespace {

// Runs the game's scenes with a null renderer and a fixed frame time, so a test counts frames
// instead of waiting. A test either passes arguments through StartSceneFor to see which scene is
// chosen, or loads a scene, feeds mouse input with Click and checks the active scene, the named
// objects and the stored preferences. Preferences, quality level and target frame rate are static
// state that outlives an engine, so SetUp points the preferences at a temporary folder and
// TearDown puts the other two back. The systems must be installed before the input pointer is
// fetched.
class GameStartFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        // An empty folder makes the run a first launch: answers saved by an earlier run would
        // otherwise decide whether the consent dialogs appear.
        dataDir_ = testsupport::UniqueTempPath("curbside-start-flow");
        std::filesystem::remove_all(dataDir_);
        engine::PlayerPrefs::SetDataDirectory(dataDir_);
        // At 0.02 s a frame, 50 frames make one second of game time, which is how the frame counts
        // below are chosen.
        engine_ = std::make_unique<engine::Engine>(
            engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine_->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        engine::Screen::SetSize(1280, 720);
        scenarios::InstallGameSystems(*engine_);
        input_ = engine::InputSystem::current();
        ASSERT_NE(input_, nullptr);
        // Outside the 1280 x 720 screen, so the pointer rests on no element before the first
        // click.
        input_->SetMousePosition({-100, -100});
    }
    void TearDown() override {
        // The engine goes first, while its data folder still exists. The menu test changes both
        // settings below, and the next test in this process would inherit them.
        engine_.reset();
        engine::QualitySettings::SetQualityLevel(engine::QualitySettings::DefaultLevel(false));
        engine::Application::SetTargetFrameRate(60);
        std::filesystem::remove_all(dataDir_);
    }

    static std::string Active() { return engine::SceneManager::GetActiveScene().name(); }
    // Runs frames until the scene is active, at most `limit`.
    bool RunUntilScene(const std::string& name, int limit) {
        // The scene is checked before each frame, so no frame runs if it is already active. The
        // check after the loop also accepts an arrival on the last permitted frame.
        for (int i = 0; i < limit && Active() != name; ++i) engine_->RunFrames(1);
        return Active() == name;
    }
    // A left click in the middle of the named interface element, as the mouse would give it.
    void Click(const std::string& path) {
        // A failed ASSERT here leaves Click but not the calling test, which carries on with the
        // failure recorded.
        engine::GameObject* go = engine::GameObject::Find(path);
        ASSERT_NE(go, nullptr) << path;
        auto* rect = go->GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr) << path;
        input_->SetMousePosition(rect->worldRect().center());
        // Press and release get a frame each, so the interface sees both states. One click
        // therefore costs two frames, which matters where a test counts time.
        input_->SetMouseButton(0, true);
        engine_->RunFrames(1);
        input_->SetMouseButton(0, false);
        engine_->RunFrames(1);
    }
    // Choosing the scene also has effects the tests rely on: a level given by flag is stored, and
    // the saved quality is applied or replaced. A parse error is only recorded, because ASSERT
    // cannot be used in a function that returns a value.
    std::string StartSceneFor(std::vector<std::string> args) {
        engine::CommandLine cli;
        cli.AddCoreFlags();
        cli.AddOption("--quality", "LEVEL", "graphics quality");
        GameScenes::AddFlags(cli);
        EXPECT_EQ(cli.Parse(args), engine::CommandLine::Result::Ok) << cli.error();
        return GameScenes::StartScene(cli);
    }

    std::unique_ptr<engine::Engine> engine_;
    // Borrowed from InputSystem::current(); the fixture does not delete it.
    engine::InputSystem* input_ = nullptr;
    std::filesystem::path dataDir_;
};

TEST_F(GameStartFlowTest, SplashThenMenuThenPlayStartsTheSavedLevel) {
    // Saved before any scene loads, and checked at the very end as the level the game starts on.
    engine::PlayerPrefs::SetInt("CurrentLevel", 2);
    ASSERT_EQ(StartSceneFor({}), "Splash");
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Splash"));
    engine_->RunFrames(10);
    // A first launch asks for notifications and for advertising consent, one dialog at a time.
    Click("SDK Overlay/Dialog/Box/Decline");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PushPermissionAnswer"), 2);
    Click("SDK Overlay/Dialog/Box/Accept");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("AdConsentAnswer"), 1);
    EXPECT_EQ(engine::GameObject::Find("SDK Overlay/Dialog"), nullptr);
    // With the 10 frames above and two for each of the two clicks, this makes 90 frames or 1.8 s,
    // just short of the two seconds. The 30 frames allowed next reach 2.4 s.
    engine_->RunFrames(76);
    EXPECT_EQ(Active(), "Splash") << "the splash stays two seconds";
    ASSERT_TRUE(RunUntilScene("Menu", 30));

    auto loaders = engine::FindObjectsOfType<Orb_LoadLevel>();
    ASSERT_EQ(loaders.size(), 1u);
    Orb_LoadLevel* menu = loaders[0];
    ASSERT_EQ(menu->CarList.size(), 4u) << "one preview per vehicle of the settings";
    engine_->RunFrames(1);
    EXPECT_EQ(menu->ActiveCar, 0);

    Click("UI/Main/NextCar");
    EXPECT_EQ(menu->ActiveCar, 1);
    EXPECT_TRUE(menu->CarList[1]->activeSelf());
    EXPECT_FALSE(menu->CarList[0]->activeSelf());
    const std::string shownName = menu->CarList[1]->GetComponent<CarPreview>()->Figures.Name;
    EXPECT_EQ(engine::GameObject::Find("UI/Main/CarPanel/CarName")->GetComponent<engine::Text>()->text(),
              shownName);

    // The switches take the mouse's clicks on their labels.
    const int quality = engine::QualitySettings::GetQualityLevel();
    Click("UI/Main/Quality");
    // The button steps to the next level and wraps from the last to 0, so the expectation is
    // computed from the level found before the click. The default of -1 keeps a missing key from
    // passing.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Quality", -1), (quality + 1) % engine::QualitySettings::count());
    EXPECT_EQ(engine::GameObject::Find("UI/Main/Quality/Label")->GetComponent<engine::Text>()->text(),
              "Quality: " + engine::QualitySettings::current().name);
    Click("UI/Main/MaxFps");
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    EXPECT_EQ(engine::GameObject::Find("UI/Main/MaxFps/Label")->GetComponent<engine::Text>()->text(),
              "Max FPS: 30");

    Click("UI/Main/Play");
    ASSERT_TRUE(menu->Loading);
    // Click has already run two frames, in which the load may have finished, so either state
    // passes.
    EXPECT_TRUE(Active() == "Game" || menu->Loading->activeSelf()) << "the loading screen covers the menu";
    ASSERT_TRUE(RunUntilScene("Game", 10));
    engine_->RunFrames(2);
    // The play button asked for an interstitial; it stands over the game until closed.
    ASSERT_NE(engine::GameObject::Find("SDK Overlay/FullScreen"), nullptr);
    Click("SDK Overlay/FullScreen/Card/Close");
    EXPECT_EQ(engine::GameObject::Find("SDK Overlay/FullScreen"), nullptr);
    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->CurrentLevel(), 2);
    ASSERT_NE(game->PlayerCar1(), nullptr);
}

// Without flags the splash comes first, a level alone goes straight to the game, and an explicit
// scene wins over a level.
TEST_F(GameStartFlowTest, TheCommandLineChoosesTheStartScene) {
    struct Case {
        std::vector<std::string> args;
        std::string scene;
    };
    const Case cases[] = {
        {{}, "Splash"},
        {{"--scene", "Game"}, "Game"},
        {{"--level", "3"}, "Game"},
        {{"--scene", "Menu", "--level", "2"}, "Menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        EXPECT_EQ(StartSceneFor(c.args), c.scene);
    }
    // The cases share one set of preferences: the third stores 3 and the last overwrites it with
    // 2, even though that case starts in the menu.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentLevel", 0), 2) << "--level is stored";
    EXPECT_EQ(engine::SceneManager::GetSceneNameByBuildIndex(0), "Splash");
    EXPECT_EQ(engine::SceneManager::GetSceneNameByBuildIndex(1), "Menu");
    EXPECT_EQ(engine::SceneManager::GetSceneNameByBuildIndex(2), "Game");
}

// The saved level and the current one are set apart first (0 against 2), so the result shows which
// of them won. The first half leaves 0 saved, so reading 3 at the end proves that the flag
// replaced it.
TEST_F(GameStartFlowTest, TheSavedQualityHoldsFromTheStartAndAQualityFlagIsSaved) {
    engine::PlayerPrefs::SetInt("Quality", 0);
    engine::QualitySettings::SetQualityLevel(2);
    StartSceneFor({"--scene", "Game"});
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0) << "the choice made in the menu";

    engine::QualitySettings::SetQualityLevel(3);  // as --quality Ultra sets it
    StartSceneFor({"--quality", "Ultra"});
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Quality", -1), 3);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 3);
}

}  // namespace
}  // namespace curbside
