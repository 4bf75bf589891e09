/*
 * Tests Singleton through a small component that counts its initialisations. The first component
 * whose creation step runs becomes Instance() and is initialised; a later one removes itself and
 * leaves its object in place. After the first is destroyed, the next one can register.
 */
#include "src/foundation/Singleton.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace curbside {
namespace {

class Registry : public Singleton<Registry> {
public:
    // Stays 0 on a rejected duplicate, which shows that InitSingleton was never run for it.
    int inits = 0;

protected:
    void InitSingleton() override { ++inits; }
};

class SingletonTest : public ::testing::Test {
protected:
    static Registry* Make(const char* name, bool keepAcrossLoads = false) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->SetActive(false);  // fields are set before the creation step, as a loader does
        auto* r = go->AddComponent<Registry>();
        r->dontDestroyOnLoad = keepAcrossLoads;
        go->SetActive(true);
        return r;
    }
    engine::Engine engine_{engine::EngineOptions{.headless = true}};
};

TEST_F(SingletonTest, InstanceIsAPlainRead) {
    EXPECT_EQ(Registry::Instance(), nullptr);
    EXPECT_TRUE(engine::FindObjectsOfType<Registry>(true).empty());
}

TEST_F(SingletonTest, SecondInstanceRemovesOnlyItself) {
    engine::LogCapture log;
    Registry* first = Make("First");
    EXPECT_EQ(Registry::Instance(), first);
    EXPECT_EQ(first->inits, 1);

    Registry* second = Make("Second");
    // The Ref lets the test ask after the frame whether the object still exists, which a raw
    // pointer could not tell.
    engine::Ref<engine::GameObject> secondObject = second->gameObject();
    EXPECT_EQ(Registry::Instance(), first);
    EXPECT_EQ(second->inits, 0);
    // The duplicate is still readable just above; its removal is checked only after a frame has
    // run.
    engine_.RunFrames(1);

    ASSERT_NE(secondObject.get(), nullptr);  // the object stays, without the component
    EXPECT_EQ(secondObject->GetComponent<Registry>(), nullptr);
    EXPECT_EQ(Registry::Instance(), first);
    EXPECT_EQ(first->inits, 1);
    EXPECT_TRUE(log.lines().empty());  // silently
}

TEST_F(SingletonTest, NextInstanceRegistersOnceTheFirstIsGone) {
    Registry* first = Make("First");
    engine::Destroy(first->gameObject());
    // The destroyed instance gets a frame to go away before Instance() is expected to be null.
    engine_.RunFrames(1);
    EXPECT_EQ(Registry::Instance(), nullptr);

    Registry* next = Make("Next");
    EXPECT_EQ(Registry::Instance(), next);
    EXPECT_EQ(next->inits, 1);
}

TEST_F(SingletonTest, DontDestroyOnLoadMovesTheObjectToThePersistentScene) {
    Registry* kept = Make("Kept", true);
    // No frame has run since Make, so the move must already happen in the creation step.
    EXPECT_EQ(kept->gameObject()->scene(), &engine::SceneManager::persistentScene());
    // A duplicate that asks to be kept steps aside instead: its object stays in the loaded scene.
    engine::GameObject* duplicate = Make("Duplicate", true)->gameObject();
    EXPECT_NE(duplicate->scene(), &engine::SceneManager::persistentScene());
    EXPECT_EQ(Registry::Instance(), kept);
}

}  // namespace
}  // namespace curbside
