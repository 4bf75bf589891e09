/*
 * Takes one object through its life: adding a component calls Awake at once, three frames bring
 * one Start and three Updates, and destruction waits for the next frame.
 */
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

struct Counter : Behaviour {
    int awake = 0, start = 0, update = 0, destroyed = 0;
    void Awake() override { ++awake; }
    void Start() override { ++start; }
    void Update() override { ++update; }
    void OnDestroy() override { ++destroyed; }
};

TEST(CoreSmoke, CreateRunDestroy) {
    Engine engine;
    GameObject* go = GameObject::Create("A");
    Counter* c = go->AddComponent<Counter>();
    EXPECT_EQ(c->awake, 1);
    engine.RunFrames(3);
    EXPECT_EQ(c->start, 1);
    EXPECT_EQ(c->update, 3);
    Ref<GameObject> ref(go);
    Destroy(go);
    // Destroy leaves the object alive until a frame runs, so the Ref still holds here.
    EXPECT_TRUE(ref);
    engine.Frame();
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace engine
