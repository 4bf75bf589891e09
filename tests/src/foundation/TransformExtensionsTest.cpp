/*
 * Tests the transform and object helpers on a small tree, Root over Mid over Leaf, with Other
 * standing outside it. The tests look upwards for parents and components, set one coordinate in
 * world, local or anchored space while the other two must stay, and pass layers and the active
 * state down the tree. SetUp builds the tree anew for each test.
 */
#include "src/foundation/TransformExtensions.h"

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "src/foundation/OtherExtentions.h"

namespace curbside {
namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

// Carries no data, because the tests only compare its address or use it as a handle to its object.
class Marker : public engine::Behaviour {};

class TransformExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = GameObject::Create("Root")->transform();
        mid = GameObject::Create("Mid", root)->transform();
        leaf = GameObject::Create("Leaf", mid)->transform();
        other = GameObject::Create("Other")->transform();
    }
    // The engine is a member, so it is already running when SetUp creates the first object.
    engine::Engine engine_{engine::EngineOptions{.headless = true}};
    Transform *root, *mid, *leaf, *other;
};

TEST_F(TransformExtensionsTest, CheckParentLooksAboveOnly) {
    struct Case {
        Transform** tr;
        Transform** parent;
        bool expected;
    };
    // Any ancestor counts, not just the direct parent: leaf is under root through mid. The
    // reversed pair and a transform paired with itself answer false.
    const Case cases[] = {
        {&leaf, &mid, true},  {&leaf, &root, true},  {&mid, &root, true},    {&leaf, &leaf, false},
        {&mid, &leaf, false}, {&root, &root, false}, {&root, &other, false}, {&leaf, &other, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransformExtensions::CheckParent(*c.tr, *c.parent), c.expected)
            << (*c.tr)->name() << " under " << (*c.parent)->name();
    // Root's own parent is null, so a plain comparison of parents would match here; a null parent
    // must still answer false.
    EXPECT_FALSE(TransformExtensions::CheckParent(root, nullptr));
}

TEST_F(TransformExtensionsTest, TopmostParentComponentSkipsTheObjectItself) {
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(root), nullptr);
    leaf->gameObject()->AddComponent<Marker>();
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(leaf), nullptr);
    Marker* onMid = mid->gameObject()->AddComponent<Marker>();
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(leaf), onMid);
    Marker* onRoot = root->gameObject()->AddComponent<Marker>();
    // Mid and root both carry a marker now. The highest one wins, not the nearest.
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(leaf), onRoot);
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(root), nullptr);
}

TEST_F(TransformExtensionsTest, SetOneCoordinate) {
    // A turned, scaled parent makes world and local coordinates differ.
    root->SetPosition({10, 0, 0});
    root->SetRotation(engine::Quaternion::Euler(0, 90, 0));
    root->SetLocalScale({2, 2, 2});
    mid->SetLocalPosition({1, 2, 3});

    // Read after the parent is set up, so these are world values: the height starts at 4, the
    // local 2 times the parent's scale of 2. A setter that mixed up the two spaces would miss the
    // comparison below.
    const Vector3 before = mid->position();
    TransformExtensions::SetGlobalY(mid, 7.0f);
    EXPECT_EQ(mid->position(), (Vector3{before.x, 7.0f, before.z}));
    TransformExtensions::SetGlobalX(mid, -1.0f);
    TransformExtensions::SetGlobalZ(mid, 4.0f);
    EXPECT_EQ(mid->position(), (Vector3{-1.0f, 7.0f, 4.0f}));

    // The world setters above also changed the local position, so the local checks begin again
    // from known values.
    mid->SetLocalPosition({1, 2, 3});
    TransformExtensions::SetLocalX(mid, 5.0f);
    TransformExtensions::SetLocalY(mid, 6.0f);
    EXPECT_EQ(mid->localPosition(), (Vector3{5, 6, 3}));
    TransformExtensions::SetLocalZ(mid, -3.0f);
    EXPECT_EQ(mid->localPosition(), (Vector3{5, 6, -3}));
}

TEST_F(TransformExtensionsTest, SetOneAnchoredCoordinate) {
    auto* panel = GameObject::Create("Panel")->AddComponent<engine::RectTransform>();
    auto* rect = GameObject::Create("Button", panel->transform())->AddComponent<engine::RectTransform>();
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({0, 1});
    // The three starting values differ, so a setter that touches the wrong axis shows up in the
    // comparisons.
    rect->SetAnchoredPosition3D({10, -20, 5});
    TransformExtensions::SetAnchoredX(rect, 30);
    EXPECT_EQ(rect->anchoredPosition3D(), (Vector3{30, -20, 5}));
    TransformExtensions::SetAnchoredY(rect, -40);
    EXPECT_EQ(rect->anchoredPosition3D(), (Vector3{30, -40, 5}));
    TransformExtensions::SetAnchoredZ(rect, -2);
    EXPECT_EQ(rect->anchoredPosition3D(), (Vector3{30, -40, -2}));
}

TEST_F(TransformExtensionsTest, LayerAndActiveFlagsOfATree) {
    // A second child beside leaf makes sure the recursion visits all children and not just the
    // first one at each level.
    GameObject* second = GameObject::Create("Second", mid);
    OtherExtentions::SetLayerRecursively(root->gameObject(), 9);
    for (GameObject* g : {root->gameObject(), mid->gameObject(), leaf->gameObject(), second})
        EXPECT_EQ(g->layer(), 9) << g->name();
    // Other is not under root and keeps the default layer.
    EXPECT_EQ(other->gameObject()->layer(), 0);

    Marker* marker = mid->gameObject()->AddComponent<Marker>();
    // The call takes a component and switches the object that carries it. Leaf then goes inactive
    // in the hierarchy because its parent did.
    OtherExtentions::SetActive(marker, false);
    EXPECT_FALSE(mid->gameObject()->activeSelf());
    EXPECT_FALSE(leaf->gameObject()->activeInHierarchy());
    // The handle must keep working while its own object is inactive, or the tree could not be
    // switched on again this way.
    OtherExtentions::SetActive(marker, true);
    EXPECT_TRUE(leaf->gameObject()->activeInHierarchy());
}

}  // namespace
}  // namespace curbside
