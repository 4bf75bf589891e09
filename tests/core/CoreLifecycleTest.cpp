/*
 * Checks when the engine calls a behaviour's callbacks, from creation through activation, enabling
 * and frames to destruction and shutdown. Recorder components append entries such as a.Awake to a
 * shared call list, and TakeCalls hands that list over and empties it, so a comparison covers just
 * what happened since the previous TakeCalls. A typical test acts, takes the calls, runs a frame
 * and takes them again; a TakeCalls whose result is dropped only clears away setup entries.
 * SelfHarm and the small local behaviours act from inside a callback, while the engine is in the
 * middle of its own work.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CoreTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

using test::Recorder;
using test::TakeCalls;
using V = std::vector<std::string>;

class Lifecycle : public ::testing::Test {
protected:
    // The call list outlives a single test: tearing down the previous engine_ records OnDisable
    // and OnDestroy, which would otherwise turn up in this test's first comparison.
    Lifecycle() : engine_(Opts()) { TakeCalls(); }
    static EngineOptions Opts() {
        EngineOptions o;
        o.forcedFrameTime = 0.02f;  // exactly one fixed step per frame
        return o;
    }
    Engine engine_;
};

// Awake and OnEnable run inside AddComponent, before it returns; Start waits for the next frame
// and precedes even FixedUpdate there. The second frame shows that Start does not repeat.
TEST_F(Lifecycle, CreationRunsAwakeAndOnEnableAtOnceThenStartBeforeFirstUpdates) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>("a");
    EXPECT_EQ(TakeCalls(), (V{"a.Awake", "a.OnEnable"}));
    engine_.Frame();
    EXPECT_EQ(TakeCalls(), (V{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    engine_.Frame();
    EXPECT_EQ(TakeCalls(), (V{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

// Start must not depend on the fixed phase: at time scale 0 there is no FixedUpdate, yet Start
// still comes before Update.
TEST_F(Lifecycle, StartRunsBeforeFirstUpdateEvenWithoutFixedStep) {
    Time::SetTimeScale(0.0f);  // no fixed steps at all
    GameObject::Create("A")->AddComponent<Recorder>("a");
    TakeCalls();
    engine_.Frame();
    EXPECT_EQ(TakeCalls(), (V{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, ObjectCreatedInactiveWakesAtFirstActivation) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    go->AddComponent<Recorder>("a");
    // An inactive object gets no callbacks at all, so even a whole frame leaves the list empty.
    engine_.Frame();
    EXPECT_TRUE(TakeCalls().empty());
    go->SetActive(true);
    EXPECT_EQ(TakeCalls(), (V{"a.Awake", "a.OnEnable"}));
    go->SetActive(false);
    go->SetActive(true);
    // Awake only once; Start still waits for the first frame.
    EXPECT_EQ(TakeCalls(), (V{"a.OnDisable", "a.OnEnable"}));
    engine_.Frame();
    EXPECT_EQ(TakeCalls(), (V{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

// Awake depends on the object being active, while OnEnable and Start also need the component to be
// enabled. The object is inactive while the component is added, so that SetEnabled(false) comes
// before the first activation.
TEST_F(Lifecycle, DisabledBehaviourAwakesButNeitherEnablesNorStartsUntilEnabled) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>("a");
    r->SetEnabled(false);
    go->SetActive(true);
    EXPECT_EQ(TakeCalls(), (V{"a.Awake"}));
    engine_.RunFrames(2);
    EXPECT_TRUE(TakeCalls().empty());
    r->SetEnabled(true);
    EXPECT_EQ(TakeCalls(), (V{"a.OnEnable"}));
    engine_.Frame();
    EXPECT_EQ(TakeCalls(), (V{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    r->SetEnabled(false);
    engine_.Frame();
    EXPECT_EQ(TakeCalls(), (V{"a.OnDisable"}));
}

// C2 is switched off before its Recorder is added, so that component has never been awake when P
// is first deactivated and has nothing to disable.
TEST_F(Lifecycle, ParentActivationPropagatesToActiveChildrenOnly) {
    GameObject* p = GameObject::Create("P");
    GameObject* c1 = GameObject::Create("C1", p->transform());
    GameObject* c2 = GameObject::Create("C2", p->transform());
    GameObject* g = GameObject::Create("G", c1->transform());
    c2->SetActive(false);
    p->AddComponent<Recorder>("p");
    c1->AddComponent<Recorder>("c1");
    c2->AddComponent<Recorder>("c2");
    g->AddComponent<Recorder>("g");
    TakeCalls();

    p->SetActive(false);
    EXPECT_EQ(TakeCalls(), (V{"p.OnDisable", "c1.OnDisable", "g.OnDisable"}));
    EXPECT_FALSE(g->activeInHierarchy());
    // activeSelf keeps the object's own switch, while activeInHierarchy also needs the ancestors
    // to be active; G is therefore on by itself but off through P.
    EXPECT_TRUE(g->activeSelf());

    c2->SetActive(true);  // parent still inactive: nothing wakes
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_FALSE(c2->activeInHierarchy());

    p->SetActive(true);
    // C2 gets Awake only now because this is its first time active in the hierarchy. The order is
    // P, C1, C2, G; a depth-first walk would have put G before C2.
    EXPECT_EQ(TakeCalls(), (V{"p.OnEnable", "c1.OnEnable", "c2.Awake", "c2.OnEnable", "g.OnEnable"}));
}

// A change of parent counts as a change of activity: A's own switch is never touched, yet it is
// disabled under Off and enabled again once it has no parent.
TEST_F(Lifecycle, ReparentingUnderInactiveParentDisables) {
    GameObject* off = GameObject::Create("Off");
    off->SetActive(false);
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Recorder>("a");
    TakeCalls();
    a->transform()->SetParent(off->transform());
    EXPECT_EQ(TakeCalls(), (V{"a.OnDisable"}));
    a->transform()->SetParent(nullptr);
    EXPECT_EQ(TakeCalls(), (V{"a.OnEnable"}));
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Behaviour {
        bool done = false;
        void Update() override {
            if (done)
                return;
            // Set before adding, so that one Recorder is created although Update runs again in the
            // second frame.
            done = true;
            gameObject()->AddComponent<Recorder>("late");
        }
    };
    GameObject::Create("A")->AddComponent<Spawner>();
    engine_.Frame();
    EXPECT_EQ(TakeCalls(), (V{"late.Awake", "late.OnEnable"}));  // no LateUpdate before its Start
    engine_.Frame();
    EXPECT_EQ(TakeCalls(), (V{"late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate"}));
}

// A behaviour that does something to itself at a chosen callback.
struct SelfHarm : Behaviour {
    // One When and one What pick a single case, so one behaviour covers the whole table in the
    // test below.
    enum class When { Awake, OnEnable, Start };
    enum class What { Disable, DeactivateObject, DestroySelf, DestroyObject, DestroyImmediateObject };
    When when;
    What what;
    SelfHarm(When w, What x) : when(w), what(x) {}
    void Note(const char* s) { test::Calls().push_back(std::string("s.") + s); }
    // Called from Awake, OnEnable and Start with their own name; it does nothing except in the
    // chosen one.
    void Act(When now) {
        if (now != when)
            return;
        switch (what) {
            case What::Disable:
                SetEnabled(false);
                break;
            case What::DeactivateObject:
                gameObject()->SetActive(false);
                break;
            case What::DestroySelf:
                // Destroy only queues the removal, so the running callback and the rest of the
                // start-up go on as usual.
                Destroy(this);
                break;
            case What::DestroyObject:
                Destroy(gameObject());
                break;
            case What::DestroyImmediateObject:
                // Unlike Destroy, this takes effect inside the running callback, so neither Act
                // nor its callers touch a member afterwards.
                DestroyImmediate(gameObject());
                break;
        }
    }
    void Awake() override {
        // Noted before acting, so that s.Awake stands ahead of the entries that Act sets off, and
        // because the object may be gone once Act returns.
        Note("Awake");
        Act(When::Awake);
    }
    void OnEnable() override {
        Note("OnEnable");
        Act(When::OnEnable);
    }
    void Start() override {
        Note("Start");
        Act(When::Start);
    }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// One row of the table: what SelfHarm does, and the exact calls expected from adding it and from
// the frame that follows.
struct SelfHarmCase {
    SelfHarm::When when;
    SelfHarm::What what;
    V creation;  // calls during AddComponent
    V frame;     // calls during the next frame
    bool alive;  // object still there after the frame
};

TEST_F(Lifecycle, ComponentsThatSwitchThemselvesOffDuringStartUp) {
    using W = SelfHarm::When;
    using X = SelfHarm::What;
    // Disabling or deactivating in Awake suppresses OnEnable, and with it Start. A queued Destroy
    // in Awake does not: OnEnable still follows, but the next frame holds neither Start nor
    // Update, just OnDisable and OnDestroy. Queued in Start, it still lets Update run in that
    // frame. DestroyImmediate in Awake gives OnDestroy without OnDisable, since the component was
    // never enabled. DestroySelf removes the component alone, so alive stays true, whereas both
    // object-destroying actions make it false.
    const SelfHarmCase cases[] = {
        {W::Awake, X::Disable, {"s.Awake"}, {}, true},
        {W::Awake, X::DeactivateObject, {"s.Awake"}, {}, true},
        {W::Awake, X::DestroySelf, {"s.Awake", "s.OnEnable"}, {"s.OnDisable", "s.OnDestroy"}, true},
        {W::Awake, X::DestroyObject, {"s.Awake", "s.OnEnable"}, {"s.OnDisable", "s.OnDestroy"}, false},
        {W::Awake, X::DestroyImmediateObject, {"s.Awake", "s.OnDestroy"}, {}, false},
        {W::OnEnable, X::Disable, {"s.Awake", "s.OnEnable", "s.OnDisable"}, {}, true},
        {W::OnEnable, X::DeactivateObject, {"s.Awake", "s.OnEnable", "s.OnDisable"}, {}, true},
        {W::OnEnable, X::DestroyObject, {"s.Awake", "s.OnEnable"}, {"s.OnDisable", "s.OnDestroy"}, false},
        {W::OnEnable,
         X::DestroyImmediateObject,
         {"s.Awake", "s.OnEnable", "s.OnDisable", "s.OnDestroy"},
         {},
         false},
        {W::Start, X::Disable, {"s.Awake", "s.OnEnable"}, {"s.Start", "s.OnDisable"}, true},
        {W::Start, X::DeactivateObject, {"s.Awake", "s.OnEnable"}, {"s.Start", "s.OnDisable"}, true},
        {W::Start,
         X::DestroySelf,
         {"s.Awake", "s.OnEnable"},
         {"s.Start", "s.Update", "s.OnDisable", "s.OnDestroy"},
         true},
        {W::Start,
         X::DestroyImmediateObject,
         {"s.Awake", "s.OnEnable"},
         {"s.Start", "s.OnDisable", "s.OnDestroy"},
         false},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        GameObject* go = GameObject::Create("A");
        // go may dangle after the frame, so survival is read through the handle, which turns null
        // when the object is destroyed.
        Ref<GameObject> ref(go);
        go->AddComponent<SelfHarm>(c.when, c.what);
        EXPECT_EQ(TakeCalls(), c.creation);
        engine_.Frame();
        EXPECT_EQ(TakeCalls(), c.frame);
        EXPECT_EQ(static_cast<bool>(ref), c.alive);
        // Survivors are removed before the next row, or their callbacks would mix with its calls;
        // the TakeCalls below drops what this removal records.
        if (ref)
            DestroyImmediate(ref);
        TakeCalls();
    }
}

// Destroying P takes its child C along, and handles to objects and to components all read null
// afterwards.
TEST_F(Lifecycle, DestroyIsDeferredToEndOfFrameAndHandlesReadNullAfter) {
    GameObject* p = GameObject::Create("P");
    GameObject* c = GameObject::Create("C", p->transform());
    p->AddComponent<Recorder>("p");
    auto* cr = c->AddComponent<Recorder>("c");
    engine_.Frame();
    TakeCalls();

    Ref<GameObject> pRef(p), cRef(c);
    Ref<Recorder> crRef(cr);
    struct Killer : Behaviour {
        Ref<GameObject> target;
        void Update() override {
            // In the second frame the target is already null, so no further Destroy is requested.
            if (target)
                Destroy(target);
            // Read after Destroy on purpose: in the frame of the request the target still counts
            // as alive, and one frame later it is gone.
            test::Calls().push_back(target ? "k.alive" : "k.gone");
        }
    };
    GameObject* k = GameObject::Create("K");
    k->AddComponent<Killer>()->target = p;
    engine_.Frame();  // Killer starts and destroys P in its Update; P and C still update this frame
    V calls = TakeCalls();
    // The whole tree is disabled first and destroyed after that, parent before child in both
    // passes. Only the end of the list is compared, as the frame's ordinary updates come before
    // it.
    V expectedTail{"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"};
    ASSERT_GE(calls.size(), expectedTail.size());
    EXPECT_EQ(V(calls.end() - expectedTail.size(), calls.end()), expectedTail);
    EXPECT_FALSE(pRef);
    EXPECT_FALSE(cRef);
    EXPECT_FALSE(crRef);
    EXPECT_TRUE(crRef == nullptr);
    // K is the one object left.
    EXPECT_EQ(SceneManager::GetActiveScene().objectCount(), 1);
    engine_.Frame();
    EXPECT_EQ(TakeCalls(), (V{"k.gone"}));
}

// A component that has already started still gets its full last frame after Destroy: all three
// update phases run for it before OnDisable and OnDestroy.
TEST_F(Lifecycle, DestroyingOneComponentKeepsTheObject) {
    GameObject* go = GameObject::Create("A");
    auto* a = go->AddComponent<Recorder>("a");
    go->AddComponent<Recorder>("b");
    engine_.Frame();
    TakeCalls();
    Ref<Recorder> ra(a);
    Destroy(a);
    EXPECT_EQ(go->GetComponent<Recorder>(), a);  // still found until the end of the frame
    engine_.Frame();
    // Phases are not interleaved by component: both components finish FixedUpdate before either
    // one gets Update.
    EXPECT_EQ(TakeCalls(), (V{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate",
                              "b.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(ra);
    ASSERT_NE(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(go->GetComponent<Recorder>()->id, "b");
    // The remaining two are b and the object's Transform.
    EXPECT_EQ(go->components().size(), 2u);
}

// OnDestroy is paired with Awake: a component whose object was never active is removed without a
// callback.
TEST_F(Lifecycle, NeverAwakenedComponentsGetNoOnDestroy) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    go->AddComponent<Recorder>("a");
    Destroy(go);
    engine_.Frame();
    EXPECT_TRUE(TakeCalls().empty());
}

// The object goes in the very frame in which the elapsed time reaches the delay: five frames of
// 0.02 s make 0.1 s.
TEST_F(Lifecycle, DestroyWithDelayWaitsForGameTime) {
    GameObject* go = GameObject::Create("A");
    Ref<GameObject> ref(go);
    Destroy(go, 0.1f);
    engine_.RunFrames(4);  // 0.08 s
    EXPECT_TRUE(ref);
    engine_.RunFrames(1);  // 0.10 s
    EXPECT_FALSE(ref);
}

// The kill happens in the first frame, while updates are being run. The second frame then shows
// that the victim is gone and that the object created last is still updated exactly once.
TEST_F(Lifecycle, DestroyImmediateDuringUpdateDoesNotDisturbTheWalk) {
    struct Victim : Behaviour {
        void Update() override { test::Calls().push_back("victim"); }
    };
    struct Assassin : Behaviour {
        Ref<GameObject> target;
        void Update() override {
            test::Calls().push_back("assassin");
            // Runs again in the second frame, when target is already null, so it has to accept an
            // empty handle.
            DestroyImmediate(target);
        }
    };
    GameObject* v = GameObject::Create("V");
    GameObject::Create("A")->AddComponent<Assassin>()->target = v;
    v->AddComponent<Victim>();
    GameObject::Create("Last")->AddComponent<Recorder>("last");
    engine_.Frame();
    TakeCalls();
    engine_.Frame();
    V calls = TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "victim"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "last.Update"), 1);
}

// B is queued only while A is being destroyed, so the end-of-frame pass has to pick up requests
// made during the pass itself.
TEST_F(Lifecycle, OnDestroyMayDestroyOthersInTheSameFrame) {
    struct Chain : Behaviour {
        Ref<GameObject> next;
        void OnDestroy() override { Destroy(next); }
    };
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    Ref<GameObject> rb(b);
    a->AddComponent<Chain>()->next = b;
    Destroy(a);
    engine_.Frame();
    EXPECT_FALSE(rb);
}

TEST_F(Lifecycle, EngineShutdownDisablesAndDestroysEverything) {
    {
        // A second engine lives inside the fixture's one; its destruction at the end of the block
        // is what triggers the two calls expected below.
        Engine local(Opts());
        GameObject::Create("A")->AddComponent<Recorder>("a");
        TakeCalls();
    }
    EXPECT_EQ(TakeCalls(), (V{"a.OnDisable", "a.OnDestroy"}));
}

}  // namespace
}  // namespace engine
