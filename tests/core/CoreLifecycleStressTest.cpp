/*
 * A seeded random run changes the object tree from within its own callbacks and counts every
 * lifecycle rule that is broken. World holds the random state, the known objects and the counters;
 * Chaos reaches it through g_world, checks its own state in each callback and in most of them then
 * takes one random action. That action may set off further callbacks, on the same component too,
 * before it returns. The test repeats this for ten seeds and expects no violations.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// Behaviours that, from inside every callback, create, destroy, (de)activate, enable and
// re-parent objects at random, while checking that their own callbacks keep the lifecycle's
// promises. Run under the sanitizers this shakes out use-after-free in the bookkeeping.
struct World {
    unsigned seed = 2024;
    std::vector<Ref<GameObject>> objects;
    int violations = 0;
    int actions = 0;
    // Unsigned overflow wraps, so a seed gives the same numbers on each run. The result lies in 0
    // to 32767: seed 1 yields 16838 first, and Act takes that modulo 100, 38, as its choice to
    // flip a component's enabled state.
    unsigned Next() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    }
    // Null when the list is empty or the picked object has been destroyed since the last sweep, so
    // callers have to test the result.
    GameObject* Pick() {
        if (objects.empty())
            return nullptr;
        return objects[Next() % objects.size()].get();
    }
};
// Must point to a world before the first Chaos is added, as Awake already uses it, and must stay
// set until the engine is gone, since teardown may still call OnDestroy.
World* g_world = nullptr;

struct Chaos : Behaviour {
    int awake = 0, start = 0, destroyed = 0;
    bool enabledNow = false;
    void Check(bool ok) {
        if (!ok)
            ++g_world->violations;
    }
    // Has no end of its own: it runs until its routines are stopped or its owner goes, and Act may
    // cause either from inside it.
    Routine Wander() {
        for (;;) {
            co_await NextFrame{};
            Act();
            co_await WaitForFixedStep{};
        }
    }
    void Act() {
        World& w = *g_world;
        if (++w.actions > 400)
            return;  // a per-frame budget keeps the cascade bounded
        unsigned r = w.Next() % 100;
        GameObject* o = w.Pick();
        // The width of each range is its chance in percent: 15 for a new object, 5 for Destroy, 3
        // for DestroyImmediate. With no object picked, the later branches all fall through and
        // nothing happens.
        if (r < 15) {
            GameObject* parent = w.Next() % 2 ? o : nullptr;
            GameObject* g = GameObject::Create("X", parent ? parent->transform() : nullptr);
            if (w.Next() % 3 == 0)
                g->SetActive(false);
            w.objects.emplace_back(g);  // before AddComponent: its Awake may destroy g already
            g->AddComponent<Chaos>();
        } else if (r < 20 && o) {
            Destroy(o);
        } else if (r < 23 && o) {
            DestroyImmediate(o);
        } else if (r < 35 && o) {
            o->SetActive(!o->activeSelf());
        } else if (r < 45 && o) {
            if (auto* c = o->GetComponent<Chaos>())
                c->SetEnabled(!c->enabled());
        } else if (r < 52 && o) {
            GameObject* p = w.Pick();
            // Hanging o beneath one of its own descendants would close a loop in the tree.
            if (p && !p->transform()->IsChildOf(o->transform()))
                o->transform()->SetParent(p->transform());
        } else if (r < 55 && o) {
            if (auto* c = o->GetComponent<Chaos>())
                Destroy(c);
        } else if (r < 60 && o && o->activeInHierarchy()) {
            if (auto* c = o->GetComponent<Chaos>())
                c->StartRoutine(c->Wander());
        } else if (r < 64 && o) {
            if (auto* c = o->GetComponent<Chaos>())
                DestroyImmediate(c);
        } else if (r < 68 && o) {
            o->AddComponent<Chaos>();
        } else if (r < 70 && o) {
            if (auto* c = o->GetComponent<Chaos>())
                c->StopAllRoutines();
        }
    }
    void Awake() override {
        Check(++awake == 1);
        Act();
    }
    void OnEnable() override {
        Check(awake == 1 && !enabledNow && isActiveAndEnabled());
        // Set before Act, which may disable this very component: OnDisable then runs inside this
        // call and expects the flag to be true. OnDisable clears it before its own Act for the
        // same reason.
        enabledNow = true;
        Act();
    }
    void Start() override {
        Check(++start == 1 && enabledNow);
        Act();
    }
    void FixedUpdate() override { Check(start == 1 && enabledNow); }
    void Update() override {
        Check(start == 1 && enabledNow);
        Act();
    }
    void OnDisable() override {
        Check(enabledNow);
        enabledNow = false;
        Act();
    }
    void OnDestroy() override {
        // A component that was enabled must have had OnDisable first, and one that never woke must
        // not get OnDestroy at all.
        Check(++destroyed == 1 && !enabledNow && awake == 1);
        Act();
    }
};

TEST(LifecycleStress, RandomStructuralChangesFromInsideCallbacksKeepTheRules) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        World world;
        world.seed = seed;
        g_world = &world;
        {
            EngineOptions o;
            o.forcedFrameTime = 0.02f;
            Engine engine(o);
            for (int i = 0; i < 20; ++i) {
                GameObject* g = GameObject::Create("Seed");
                world.objects.emplace_back(g);
                g->AddComponent<Chaos>();
            }
            int total = 0;
            for (int f = 0; f < 300; ++f) {
                engine.Frame();
                // Dead references are swept out only between frames; during a frame Pick can still
                // meet them.
                std::erase_if(world.objects, [](const Ref<GameObject>& r) { return !r; });
                total += world.actions;
                // Reset before the refill, so actions set off by the new objects count towards the
                // next frame's budget.
                world.actions = 0;
                while (world.objects.size() < 30) {  // keep a population to work on
                    GameObject* g = GameObject::Create("Seed");
                    world.objects.emplace_back(g);
                    g->AddComponent<Chaos>();
                }
            }
            EXPECT_GT(total, 2000);  // the run really did churn
        }
        // Read after the engine's scope has closed, so rules broken during teardown count as well.
        EXPECT_EQ(world.violations, 0);
        g_world = nullptr;
    }
}

}  // namespace
}  // namespace engine
