/*
 * Checks how components and objects are found: on one object, up through its parents, down through
 * its children and across the scene, with inactive objects left out unless asked for. The Lookups
 * fixture builds one small tree with a named Marker on each object, and Names turns a result into
 * strings, so that a comparison covers the order as well as the contents. Separate tests cover the
 * range of layers, handles that outlive their target, and instance ids and names.
 */
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// Not a component type itself, so finding it shows that lookups work for an interface that a
// component merely implements as well.
struct IGround {
    virtual ~IGround() = default;
    virtual int Kind() const = 0;
};
struct Marker : Behaviour {
    std::string tagName;
    explicit Marker(std::string t = "") : tagName(std::move(t)) {}
};
// Reachable as Ground, Marker and IGround, so a search for Marker finds it too.
struct Ground : Marker, IGround {
    using Marker::Marker;
    int Kind() const override { return 7; }
};

// Root(Marker "root")
//   A (inactive)  (Marker "a")
//     A1          (Marker "a1")
//   B             (Ground "b")
//     B1          (Marker "b1")
class Lookups : public ::testing::Test {
protected:
    Lookups() {
        root = GameObject::Create("Root");
        a = GameObject::Create("A", root->transform());
        a1 = GameObject::Create("A1", a->transform());
        b = GameObject::Create("B", root->transform());
        b1 = GameObject::Create("B1", b->transform());
        root->AddComponent<Marker>("root");
        a->AddComponent<Marker>("a");
        a1->AddComponent<Marker>("a1");
        b->AddComponent<Ground>("b");
        b1->AddComponent<Marker>("b1");
        // Switched off last, after the tree is complete. A1's own switch stays on, so it is
        // inactive only through its parent.
        a->SetActive(false);
    }
    static std::vector<std::string> Names(const std::vector<Marker*>& v) {
        std::vector<std::string> r;
        for (Marker* m : v) r.push_back(m->tagName);
        return r;
    }
    Engine engine_;
    GameObject *root, *a, *a1, *b, *b1;
};

TEST_F(Lookups, OwnObjectOnly) {
    EXPECT_EQ(b1->GetComponent<Ground>(), nullptr);
    EXPECT_NE(b->GetComponent<Ground>(), nullptr);
    EXPECT_EQ(b->GetComponent<IGround>()->Kind(), 7);  // interfaces through dynamic_cast
    EXPECT_EQ(b->GetComponent<Transform>(), b->transform());
    EXPECT_EQ(a->GetComponent<Marker>()->tagName, "a");  // inactive objects still answer for themselves
}

TEST_F(Lookups, InParentIsSelfThenAncestorsSkippingInactive) {
    EXPECT_EQ(b1->GetComponentInParent<IGround>(), b->GetComponent<IGround>());
    EXPECT_EQ(b1->GetComponentInParent<Marker>()->tagName, "b1");
    EXPECT_EQ(Names(b1->GetComponentsInParent<Marker>()), (std::vector<std::string>{"b1", "b", "root"}));
    // Inactive objects on the way up are passed over; active ancestors above them still count.
    EXPECT_EQ(a1->GetComponentInParent<Marker>()->tagName, "root");
    // A1 is left out as well as A: what counts is being active in the hierarchy, not the object's
    // own switch. Passing true lifts the filter, as the two lines below show.
    EXPECT_EQ(Names(a1->GetComponentsInParent<Marker>()), (std::vector<std::string>{"root"}));
    EXPECT_EQ(a1->GetComponentInParent<Marker>(true)->tagName, "a1");
    EXPECT_EQ(Names(a1->GetComponentsInParent<Marker>(true)), (std::vector<std::string>{"a1", "a", "root"}));
}

TEST_F(Lookups, InChildrenIsSelfThenDepthFirstSkippingInactiveSubtrees) {
    EXPECT_EQ(root->GetComponentInChildren<Marker>()->tagName, "root");
    EXPECT_EQ(root->GetComponentInChildren<IGround>(), b->GetComponent<IGround>());
    EXPECT_EQ(Names(root->GetComponentsInChildren<Marker>()), (std::vector<std::string>{"root", "b", "b1"}));
    EXPECT_EQ(Names(root->GetComponentsInChildren<Marker>(true)),
              (std::vector<std::string>{"root", "a", "a1", "b", "b1"}));
    // The starting object gets no exception: A is inactive, so even its own Marker is not found
    // without the true argument.
    EXPECT_EQ(a->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(a->GetComponentInChildren<Marker>(true)->tagName, "a");
    // Through a component as well.
    Marker* m = b->GetComponent<Marker>();
    EXPECT_EQ(m->GetComponentInChildren<Ground>(), m);
    EXPECT_EQ(Names(m->GetComponentsInChildren<Marker>()), (std::vector<std::string>{"b", "b1"}));
}

// Of the five Markers, a and a1 are inactive, so the default search gives three and the search
// with true gives all five.
TEST_F(Lookups, SceneWideSearchesSeeActiveObjectsOnly) {
    EXPECT_EQ(Names(FindObjectsOfType<Marker>()), (std::vector<std::string>{"root", "b", "b1"}));
    EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 5u);
    EXPECT_EQ(FindObjectOfType<IGround>()->Kind(), 7);
    b->SetTag("Player");
    a1->SetTag("Player");
    // A1 carries the same tag but is inactive, so B is the only match.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{b}));
    EXPECT_EQ(GameObject::FindWithTag("Player"), b);
    EXPECT_EQ(GameObject::FindWithTag("Nobody"), nullptr);
    EXPECT_EQ(GameObject::Find("B1"), b1);
    EXPECT_EQ(GameObject::Find("A1"), nullptr);
    // A name with slashes is followed as a path from a root object; a leading slash asks for a
    // root, which B is not.
    EXPECT_EQ(GameObject::Find("Root/B/B1"), b1);
    EXPECT_EQ(GameObject::Find("/B"), nullptr);                   // not a root
    EXPECT_EQ(root->transform()->Find("A/A1"), a1->transform());  // Transform::Find sees inactive
    EXPECT_TRUE(b->CompareTag("Player"));
    EXPECT_EQ(root->tag(), "Untagged");
}

// Layer 9 is accepted; 32 and -1 each log one error and leave the layer at 9.
TEST(Layers, OutOfRangeLayerIsRejected) {
    Engine engine;
    LogCapture log;
    GameObject* g = GameObject::Create("G");
    g->SetLayer(9);
    g->SetLayer(32);
    g->SetLayer(-1);
    EXPECT_EQ(g->layer(), 9);
    EXPECT_EQ(log.errors().size(), 2u);
}

// A handle does not keep its target alive: it reads null once the object is destroyed, whichever
// type it was taken through.
TEST(RefHandles, CopyCompareAndOutliveTarget) {
    Engine engine;
    GameObject* g = GameObject::Create("G");
    Ground* gr = g->AddComponent<Ground>();
    Ref<Ground> r1(gr);
    Ref<Marker> r2 = r1;  // upcast
    Ref<IGround> ri(gr);  // interface handle
    Ref<Ground> empty;
    EXPECT_TRUE(r1 == gr);
    // Converting the handle has to give the same pointer as the ordinary upcast.
    EXPECT_EQ(r2.get(), static_cast<Marker*>(gr));
    EXPECT_EQ(ri->Kind(), 7);
    EXPECT_FALSE(empty);
    EXPECT_TRUE(empty == nullptr);
    // Many handles to one target, to check that destruction clears every copy and not just the
    // first one.
    std::vector<Ref<Ground>> many(100, r1);
    DestroyImmediate(g);
    EXPECT_FALSE(r1);
    EXPECT_FALSE(r2);
    EXPECT_FALSE(ri);
    for (auto& r : many) EXPECT_EQ(r.get(), nullptr);
    // A handle whose target is gone can still be assigned to.
    r1 = empty;
    EXPECT_FALSE(r1);
}

// A component has an id of its own but no name of its own: name and SetName on it read and change
// the object's name.
TEST(RefHandles, InstanceIdsAreUniqueAndComponentsShareTheObjectName) {
    Engine engine;
    GameObject* g = GameObject::Create("Car");
    Marker* m = g->AddComponent<Marker>();
    EXPECT_NE(g->GetInstanceID(), m->GetInstanceID());
    EXPECT_EQ(m->name(), "Car");
    m->SetName("Truck");
    EXPECT_EQ(g->name(), "Truck");
}

}  // namespace
}  // namespace engine
