/*
 * Loads scenes and templates from the content directory in the source tree and checks how
 * references between objects are wired. A scene load, a template instantiation and a clone of a
 * live object each have to point references at the right copy: into the new tree where the target
 * was part of the source, unchanged where it lay outside. ExpectWiredInside holds the check common
 * to all three, and Child finds the objects it compares. Awake records whether wiring was finished
 * by then, so the tests also cover the order of building and waking.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DataTestComponents.h"
#include "engine/core/AssetField.h"
#include "engine/core/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/LogCapture.h"
#include "engine/core/ObjectBuilder.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

using namespace engine;
namespace fs = std::filesystem;

namespace data_scene_test {
// Files name components by type string, and an unregistered name is refused as an unknown
// component type, here and in DataSceneErrorsTest.cpp.
ENGINE_REGISTER_COMPONENT(DataTestWheel)
ENGINE_REGISTER_COMPONENT(DataTestBody)
ENGINE_REGISTER_COMPONENT(DataTestGarage)
}  // namespace data_scene_test

using namespace data_scene_test;

namespace {
// The search path starts with the object's own name, so it also works on renamed copies: for a
// clone it becomes Car(Clone)/Wheels/Front.
GameObject* Child(GameObject* go, const std::string& path) {
    std::string why;
    return ObjectBuilder::FindPath({go}, go->name() + "/" + path, why);
}

// The body's references all lead into the tree under `root`.
void ExpectWiredInside(GameObject* root) {
    auto* body = root->GetComponent<DataTestBody>();
    // An ASSERT here leaves only this helper; the calling test records the failure and carries on.
    ASSERT_TRUE(body);
    GameObject* front = Child(root, "Wheels/Front");
    GameObject* rear = Child(root, "Wheels/Rear");
    ASSERT_TRUE(front && rear);
    EXPECT_EQ(body->Wheel.get(), front);
    EXPECT_EQ(body->FrontWheel.get(), front->GetComponent<DataTestWheel>());
    ASSERT_EQ(body->Points.size(), 2u);
    EXPECT_EQ(body->Points[0].get(), front->transform());
    EXPECT_EQ(body->Points[1].get(), rear->transform());
    EXPECT_EQ(body->Self.get(), body);
    EXPECT_EQ(front->GetComponent<DataTestWheel>()->Config.Owner.get(), root);  // inside a nested record
    EXPECT_EQ(rear->GetComponent<DataTestWheel>()->Config.Owner.get(), root);
}

class DataScene : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::Clear();
        Assets::SetContentRoot(fs::path(CURBSIDE_SOURCE_DIR) / "tests/core/data/content");
        SceneLoader::Install();
    }
    // Only Assets is reset; the content lies in the source tree and must not be deleted.
    void TearDown() override { Assets::Clear(); }
    Engine engine_;
};
}  // namespace

TEST_F(DataScene, CrossReferencesResolveAfterTheWholeFileIsBuilt) {
    LogCapture log;
    ASSERT_TRUE(SceneManager::LoadSceneImmediate("DataCross")) << ::testing::PrintToString(log.errors());
    Scene& scene = SceneManager::GetActiveScene();
    EXPECT_EQ(scene.name(), "DataCross");
    auto roots = scene.GetRootGameObjects();
    ASSERT_EQ(roots.size(), 3u);
    GameObject* garage = roots[0];
    GameObject* street = roots[1];
    GameObject* parked = Child(garage, "Parked");
    ASSERT_TRUE(parked);
    EXPECT_EQ(street->name(), "Street");
    EXPECT_EQ(street->tag(), "Untagged");  // override of the template's "Player"
    EXPECT_EQ(parked->tag(), "Player");
    EXPECT_EQ(parked->layer(), 8);
    EXPECT_TRUE(parked->transform()->localPosition() == Vector3(5, 0, 0));
    EXPECT_FALSE(roots[2]->activeSelf());
    EXPECT_EQ(roots[2]->tag(), "Respawn");

    ExpectWiredInside(parked);
    ExpectWiredInside(street);
    auto* g = garage->GetComponent<DataTestGarage>();
    ASSERT_EQ(g->Cars.size(), 2u);
    EXPECT_EQ(g->Cars[0].get(), parked->GetComponent<DataTestBody>());
    EXPECT_EQ(g->Cars[1].get(), street->GetComponent<DataTestBody>());
    // The flag is set in Awake, so this shows that references were already in place when Awake
    // ran, not merely by the end of the load.
    EXPECT_TRUE(street->GetComponent<DataTestBody>()->awakeSawWiring);
    EXPECT_TRUE(street->GetComponent<DataTestBody>()->awakeCalled());
    // Per-instance values: the scene's own references resolve against the scene.
    EXPECT_FLOAT_EQ(street->GetComponent<DataTestBody>()->Mass, 1500);
    EXPECT_EQ(street->GetComponent<DataTestBody>()->Outside.get(), roots[2]);
    // Street has a radius of 0.4 while Parked below has 0.33, so a value overridden on one copy
    // must not reach the other. Neither is the 0.3 the class starts with, so both came from files.
    EXPECT_FLOAT_EQ(Child(street, "Wheels/Front")->GetComponent<DataTestWheel>()->Radius, 0.4f);
    EXPECT_FLOAT_EQ(parked->GetComponent<DataTestBody>()->Mass, 1200);
    EXPECT_FLOAT_EQ(Child(parked, "Wheels/Front")->GetComponent<DataTestWheel>()->Radius, 0.33f);
    GameObject* rear = Child(street, "Wheels/Rear");
    EXPECT_FALSE(rear->activeSelf());
    EXPECT_FALSE(rear->GetComponent<DataTestWheel>()->enabled());
    EXPECT_FLOAT_EQ(rear->GetComponent<DataTestWheel>()->Radius, 0.35f);
    // One settings asset shared by every copy.
    EXPECT_EQ(street->GetComponent<DataTestBody>()->Settings, parked->GetComponent<DataTestBody>()->Settings);
    // Loading by name returns the same object, which ties the shared pointer to SceneSettings
    // rather than to some equal copy.
    EXPECT_EQ(street->GetComponent<DataTestBody>()->Settings, Assets::Load<GameSettings>("SceneSettings"));
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(DataScene, TemplateInstantiatedTwiceGetsItsOwnReferences) {
    ASSERT_TRUE(SceneManager::LoadSceneImmediate("DataCross"));
    auto* garage = SceneManager::GetActiveScene().GetRootGameObjects()[0]->GetComponent<DataTestGarage>();
    ASSERT_TRUE(garage->CarTemplate);
    // Because the TemplateRef is typed, Instantiate returns the root's DataTestBody rather than a
    // GameObject.
    DataTestBody* a = Instantiate(garage->CarTemplate, Vector3(10, 0, 0), Quaternion::identity());
    DataTestBody* b = Instantiate(garage->CarTemplate);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->gameObject(), b->gameObject());
    EXPECT_EQ(a->gameObject()->name(), "Car(Clone)");
    EXPECT_TRUE(a->transform()->position() == Vector3(10, 0, 0));
    // Each copy is checked against its own root, so a reference from one copy into the other, or
    // into the template, would fail.
    ExpectWiredInside(a->gameObject());
    ExpectWiredInside(b->gameObject());
    EXPECT_TRUE(a->awakeCalled() && a->awakeSawWiring);
    EXPECT_EQ(a->Settings, b->Settings);  // assets are shared, not copied
}

TEST_F(DataScene, CloningALiveObjectRemapsInsideAndKeepsOutside) {
    ASSERT_TRUE(SceneManager::LoadSceneImmediate("DataCross"));
    auto roots = SceneManager::GetActiveScene().GetRootGameObjects();
    GameObject* street = roots[1];
    GameObject* sign = roots[2];
    auto* body = street->GetComponent<DataTestBody>();
    // The sign lies outside the street tree, so the clone must keep pointing at it while
    // references into the tree move to the copy.
    body->Outside = sign;
    body->Mass = 999;  // a live value, not the file's, is what gets copied
    GameObject* clone = Instantiate(street);
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->name(), "Street(Clone)");
    ExpectWiredInside(clone);
    auto* cb = clone->GetComponent<DataTestBody>();
    EXPECT_NE(cb, body);
    EXPECT_EQ(cb->Outside.get(), sign);
    EXPECT_FLOAT_EQ(cb->Mass, 999);
    // Inactive and disabled states are copied along with the field values.
    EXPECT_FALSE(Child(clone, "Wheels/Rear")->activeSelf());
    EXPECT_FALSE(Child(clone, "Wheels/Rear")->GetComponent<DataTestWheel>()->enabled());
    EXPECT_TRUE(cb->awakeSawWiring);

    // Cloning from a component hands back the copy's matching component.
    DataTestWheel* w = Child(street, "Wheels/Front")->GetComponent<DataTestWheel>();
    DataTestWheel* wc = Instantiate(w);
    ASSERT_TRUE(wc);
    EXPECT_NE(wc, w);
    EXPECT_EQ(wc->gameObject()->name(), "Front(Clone)");
    EXPECT_EQ(wc->Config.Owner.get(), street);  // the owner is outside the cloned wheel: it stays
}
