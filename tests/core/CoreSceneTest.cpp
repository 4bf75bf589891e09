/*
 * Checks how scenes are registered, loaded and replaced. The Scenes fixture registers two
 * builders, functions that fill a new scene and report success, and a subsystem that notes each
 * unloading. A load builds the new scene first, then unloads the old one, and wakes the new
 * objects last, so a builder that fails leaves the old scene in place. Objects under
 * DontDestroyOnLoad sit in a persistent scene and survive the change. ActivationBatch offers the
 * same delayed waking to code outside a builder.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "engine/core/ActivationBatch.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

using test::Recorder;
using test::TakeCalls;
using V = std::vector<std::string>;

struct Unloading : Subsystem {
    V seen;
    // Records the scene and how many objects it still holds: the hook runs before they go.
    void OnSceneUnloading(Scene& s) override {
        seen.push_back(s.name() + ":" + std::to_string(s.objectCount()));
    }
};

class Scenes : public ::testing::Test {
protected:
    static EngineOptions Opts() {
        EngineOptions o;
        o.forcedFrameTime = 0.02f;
        return o;
    }
    Scenes() : engine_(Opts()) {
        // Registration order gives the build index: Menu is 0 and Game is 1, which the tests rely
        // on when they load by number.
        SceneManager::AddToBuild("Menu", [](Scene&) {
            GameObject::Create("MenuThing")->AddComponent<Recorder>("menu");
            return true;
        });
        SceneManager::AddToBuild("Game", [](Scene& s) {
            // Built in the new scene, woken only when the builder is done.
            GameObject* car = GameObject::Create("Car", s);
            car->AddComponent<Recorder>("car");
            GameObject::Create("Wheel", car->transform())->AddComponent<Recorder>("wheel");
            // Marks the end of the builder in the call list, so a test can see that no Awake came
            // before it.
            test::Calls().push_back("built");
            return true;
        });
        unloading = &engine_.AddSubsystem<Unloading>();
        TakeCalls();
    }
    Engine engine_;
    // Points at the subsystem inside engine_ and is valid only as long as that engine lives.
    Unloading* unloading;
};

// Lookups that find nothing answer with an empty name or with -1 instead of failing.
TEST_F(Scenes, BuildListGivesNamesAndIndices) {
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 2);
    EXPECT_EQ(SceneManager::GetSceneNameByBuildIndex(1), "Game");
    EXPECT_EQ(SceneManager::GetSceneNameByBuildIndex(5), "");
    EXPECT_EQ(SceneManager::GetBuildIndexByName("Menu"), 0);
    EXPECT_EQ(SceneManager::GetBuildIndexByName("Nope"), -1);
}

TEST_F(Scenes, LoadReplacesTheSceneAtEndOfFrameKeepingPersistentObjects) {
    ASSERT_TRUE(SceneManager::LoadSceneImmediate("Menu"));
    GameObject* keeper = GameObject::Create("Keeper");
    GameObject* keeperChild = GameObject::Create("KeeperChild", keeper->transform());
    keeper->AddComponent<Recorder>("keeper");
    DontDestroyOnLoad(keeperChild);  // the whole tree goes, from its root
    Ref<GameObject> menuThing(GameObject::Find("MenuThing"));
    ASSERT_TRUE(menuThing);
    // Lets keeper get its Start here, so that only the new scene's objects still have one due
    // after the load.
    engine_.Frame();
    TakeCalls();

    struct Loader : Behaviour {
        void Update() override {
            // Only a request: the rest of this Update and of the frame still run in the old scene.
            SceneManager::LoadScene(1);
            test::Calls().push_back("requested");
            // Removes the component so that the load is asked for once; its object stays and is
            // counted in the unloading below.
            Destroy(this);
        }
    };
    GameObject::Create("Loader")->AddComponent<Loader>();
    engine_.Frame();
    V calls = TakeCalls();
    // The old scene still ran its frame. Then the new one is built (so a failed build could keep the
    // old one), the old one goes, and only then the new one wakes.
    V expectedTail{"built",        "menu.OnDisable", "menu.OnDestroy", "car.Awake",
                   "car.OnEnable", "wheel.Awake",    "wheel.OnEnable"};
    ASSERT_GE(calls.size(), expectedTail.size());
    EXPECT_EQ(V(calls.end() - expectedTail.size(), calls.end()), expectedTail);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "requested"), calls.end());

    EXPECT_FALSE(menuThing);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Game");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    EXPECT_EQ(keeper->scene(), &SceneManager::persistentScene());
    EXPECT_EQ(keeperChild->scene(), &SceneManager::persistentScene());
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    // Untitled was empty when Menu replaced it. Menu held MenuThing and the Loader object; Keeper
    // and its child had already moved to the persistent scene and are not counted.
    EXPECT_EQ(unloading->seen, (V{"Untitled:0", "Menu:2"}));
    engine_.Frame();
    calls = TakeCalls();
    // The new objects get Start ahead of the fixed phase, even ahead of the older keeper's
    // FixedUpdate.
    EXPECT_EQ(V(calls.begin(), calls.begin() + 3), (V{"car.Start", "wheel.Start", "keeper.FixedUpdate"}));
}

TEST_F(Scenes, AsyncLoadReportsProgressAndFinishesOverLaterFrames) {
    ASSERT_TRUE(SceneManager::LoadSceneImmediate("Menu"));
    auto op = SceneManager::LoadSceneAsync("Game");
    std::vector<float> progress;
    int frames = 0;
    // Menu must stay the active scene until the operation is done; the limit of 20 frames keeps a
    // load that never finishes from hanging the test.
    while (!op->isDone() && frames < 20) {
        progress.push_back(op->progress());
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
        engine_.Frame();
        ++frames;
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->succeeded());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    // More than one frame, so the work is spread out and not all done in the first.
    EXPECT_GT(frames, 1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Game");
}

// Without permission the load stops at 0.9 however many frames pass; once permission is given, a
// single frame completes it.
TEST_F(Scenes, AsyncLoadWaitsForActivationPermission) {
    auto op = SceneManager::LoadSceneAsync(0);
    op->SetAllowSceneActivation(false);
    engine_.RunFrames(10);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    op->SetAllowSceneActivation(true);
    engine_.Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
}

// Three failing requests give three errors. The asynchronous one still returns an operation, which
// ends as done but not succeeded, so a caller waiting for isDone does not wait forever.
TEST_F(Scenes, UnknownScenesAreLoggedAndLeaveTheSceneAlone) {
    LogCapture log;
    SceneManager::LoadScene("Nowhere");
    SceneManager::LoadScene(9);
    auto op = SceneManager::LoadSceneAsync("Nowhere");
    engine_.Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->succeeded());
    EXPECT_EQ(log.errors(),
              (V{"Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings",
                 "Cannot load scene: invalid scene index 9",
                 "Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings"}));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled");
}

TEST_F(Scenes, FailedBuildKeepsThePreviousSceneAndWakesNothing) {
    // Creates an object before reporting failure, so there is something half built to discard:
    // Half must neither wake nor be found afterwards.
    SceneManager::AddToBuild("Broken", [](Scene&) {
        GameObject::Create("Half")->AddComponent<Recorder>("half");
        return false;
    });
    ASSERT_TRUE(SceneManager::LoadSceneImmediate("Menu"));
    TakeCalls();
    LogCapture log;
    EXPECT_FALSE(SceneManager::LoadSceneImmediate("Broken"));
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_NE(GameObject::Find("MenuThing"), nullptr);
    EXPECT_EQ(GameObject::Find("Half"), nullptr);
    EXPECT_EQ(log.errors(), (V{"Scene 'Broken' failed to load"}));
}

TEST_F(Scenes, ResolverServesNamesOutsideTheBuildList) {
    // Asked for a name that is not in the build list; a null builder means that the resolver does
    // not know it either.
    SceneManager::SetBuilderResolver([](std::string_view name) -> SceneBuilder {
        if (name != "FromFile")
            return nullptr;
        return [](Scene&) {
            GameObject::Create("Loaded");
            return true;
        };
    });
    ASSERT_TRUE(SceneManager::LoadSceneImmediate("FromFile"));
    // A scene from the resolver has no place in the build list, hence -1.
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), -1);
    EXPECT_NE(GameObject::Find("Loaded"), nullptr);
}

TEST_F(Scenes, ActivationBatchDefersAwakeUntilTheWholeTreeIsWired) {
    struct NeedsPeer : Behaviour {
        Ref<GameObject> peer;
        bool sawPeer = false;
        void Awake() override { sawPeer = static_cast<bool>(peer); }
    };
    // Declared outside the block, because the result can be checked only after the batch has
    // ended.
    NeedsPeer* n;
    {
        ActivationBatch batch;
        GameObject* a = GameObject::Create("A");
        GameObject* hidden = GameObject::Create("Hidden", a->transform());
        hidden->SetActive(false);
        hidden->AddComponent<Recorder>("hidden");
        n = a->AddComponent<NeedsPeer>();
        EXPECT_FALSE(n->awakeCalled());
        // Set after AddComponent, which would be too late for an Awake that ran at once; the batch
        // holds Awake back until the block ends.
        n->peer = GameObject::Create("B");
    }
    EXPECT_TRUE(n->sawPeer);
    EXPECT_TRUE(TakeCalls().empty());  // the inactive child still sleeps
}

// An object belongs to the scene of its parent, so Item moves along without a DontDestroyOnLoad of
// its own and survives the load.
TEST_F(Scenes, ReparentingIntoThePersistentSceneMovesTheObject) {
    GameObject* keeper = GameObject::Create("Keeper");
    DontDestroyOnLoad(keeper);
    GameObject* item = GameObject::Create("Item");
    item->transform()->SetParent(keeper->transform());
    EXPECT_EQ(item->scene(), &SceneManager::persistentScene());
    ASSERT_TRUE(SceneManager::LoadSceneImmediate("Menu"));
    EXPECT_EQ(GameObject::Find("Item"), item);
    // Menu and the persistent scene; the replaced one is gone.
    EXPECT_EQ(SceneManager::loadedScenes().size(), 2u);
}

}  // namespace
}  // namespace engine
