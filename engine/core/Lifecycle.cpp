#include "engine/core/Lifecycle.h"

#include <algorithm>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/FrameClock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/StructureStamp.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// Which update phases a component's class overrides. With GCC the bound virtual function can be
// compared against the base one (a documented extension), so components without updates never
// enter the per-frame lists. Elsewhere every component is listed and the empty base call is made.
struct Overrides {
    bool fixed = true, update = true, late = true;
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
using Fn = void (*)(Component*);
struct Probe final : Component {};
Overrides DetectOverrides(Component* c) {
    static Probe probe;
    static const Fn baseFixed = (Fn)(probe.*(&Component::FixedUpdate));
    static const Fn baseUpdate = (Fn)(probe.*(&Component::Update));
    static const Fn baseLate = (Fn)(probe.*(&Component::LateUpdate));
    Overrides o;
    o.fixed = (Fn)(c->*(&Component::FixedUpdate)) != baseFixed;
    o.update = (Fn)(c->*(&Component::Update)) != baseUpdate;
    o.late = (Fn)(c->*(&Component::LateUpdate)) != baseLate;
    return o;
}
#pragma GCC diagnostic pop
#else
Overrides DetectOverrides(Component*) {
    return {};
}
#endif

void CollectTree(GameObject* root, std::vector<GameObject*>& out) {
    std::size_t begin = out.size();
    out.push_back(root);
    for (std::size_t i = begin; i < out.size(); ++i)
        for (Transform* c : out[i]->transform()->children()) out.push_back(c->gameObject());
}

}  // namespace

Lifecycle::Lifecycle() = default;
Lifecycle::~Lifecycle() = default;

void Lifecycle::Register(Component* c) {
    if (dynamic_cast<Transform*>(c))
        return;
    Overrides o = DetectOverrides(c);
    if (o.fixed && c->fixedSlot_ < 0) {
        c->fixedSlot_ = static_cast<int>(fixed_.size());
        fixed_.push_back(c);
    }
    if (o.update && c->updateSlot_ < 0) {
        c->updateSlot_ = static_cast<int>(update_.size());
        update_.push_back(c);
    }
    if (o.late && c->lateSlot_ < 0) {
        c->lateSlot_ = static_cast<int>(late_.size());
        late_.push_back(c);
    }
}

void Lifecycle::Unregister(Component* c) {
    if (c->fixedSlot_ >= 0) {
        fixed_[c->fixedSlot_] = nullptr;
        c->fixedSlot_ = -1;
        fixedHoles_ = true;
    }
    if (c->updateSlot_ >= 0) {
        update_[c->updateSlot_] = nullptr;
        c->updateSlot_ = -1;
        updateHoles_ = true;
    }
    if (c->lateSlot_ >= 0) {
        late_[c->lateSlot_] = nullptr;
        c->lateSlot_ = -1;
        lateHoles_ = true;
    }
}

void Lifecycle::CompactList(std::vector<Component*>& list, int Component::*slot) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < list.size(); ++r) {
        if (!list[r])
            continue;
        list[w] = list[r];
        list[w]->*slot = static_cast<int>(w);
        ++w;
    }
    list.resize(w);
}

template <class F>
void Lifecycle::RunList(std::vector<Component*>& list, bool& holes, F call) {
    ++iterating_;
    // Index loop: components added meanwhile are appended (and skipped until started), removed ones
    // leave a null.
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c && c->live_ && c->started_)
            call(c);
    }
    --iterating_;
    if (iterating_ == 0 && holes) {
        holes = false;
        if (&list == &fixed_)
            CompactList(list, &Component::fixedSlot_);
        if (&list == &update_)
            CompactList(list, &Component::updateSlot_);
        if (&list == &late_)
            CompactList(list, &Component::lateSlot_);
    }
}

void Lifecycle::RunFixedUpdate() {
    RunList(fixed_, fixedHoles_, [](Component* c) { c->FixedUpdate(); });
}
void Lifecycle::RunUpdate() {
    RunList(update_, updateHoles_, [](Component* c) { c->Update(); });
}
void Lifecycle::RunLateUpdate() {
    RunList(late_, lateHoles_, [](Component* c) { c->LateUpdate(); });
}

void Lifecycle::Refresh(Component* c) {
    StructureStamp::Bump();
    GameObject* go = c->gameObject_;
    if (!go || go->deferred_ || go->dying_ || c->dying_)
        return;
    if (!go->activeInHierarchy_) {
        // Routines belong to active objects only.
        if (c->routineCount_ > 0)
            Engine::Current().routines().StopAll(c);
        if (c->live_) {
            c->live_ = false;
            c->OnDisable();
        }
        return;
    }
    Ref<Component> self(c);
    if (!c->awakened_) {
        c->awakened_ = true;
        c->Awake();
        if (!self)
            return;
    }
    // Awake may have switched the component or its object off, or queued it for destruction.
    bool want = go->activeInHierarchy_ && c->enabledFlag_ && !c->dying_;
    if (want && !c->live_) {
        c->live_ = true;
        c->OnEnable();
        if (!self)
            return;
        if (c->live_ && !c->started_)
            Engine::Current().lifecycle().QueueStart(c);
    } else if (!want && c->live_) {
        c->live_ = false;
        c->OnDisable();
    }
}

namespace {
// ApplyActivation's lists, one set per nesting level (callbacks activate further objects), kept
// between calls so switching an object on or off allocates nothing once warm.
struct ActivationLists {
    std::vector<GameObject*> tree;
    std::vector<Ref<GameObject>> objs;
    std::vector<Ref<Component>> comps;
};
// Set once the thread's lists are destroyed (objects switched while the thread winds down get
// lists of their own); trivially destructible, so it stays readable.
thread_local bool tActivationListsGone = false;
struct ActivationStack {
    std::vector<std::unique_ptr<ActivationLists>> levels;
    std::size_t depth = 0;
    ~ActivationStack() { tActivationListsGone = true; }
};
thread_local ActivationStack tActivation;
}  // namespace

void Lifecycle::ApplyActivation(GameObject* go) {
    StructureStamp::Bump();
    ActivationLists own;
    ActivationStack* stack = tActivationListsGone ? nullptr : &tActivation;
    if (stack && stack->depth == stack->levels.size())
        stack->levels.push_back(std::make_unique<ActivationLists>());
    ActivationLists& lists = stack ? *stack->levels[stack->depth++] : own;
    struct Leave {
        ActivationLists& lists;
        ActivationStack* stack;
        ~Leave() {
            lists.tree.clear();
            lists.objs.clear();  // lets go of the handles
            lists.comps.clear();
            if (stack)
                --stack->depth;
        }
    } leave{lists, stack};
    // Flags first for the whole subtree, so that callbacks see a consistent hierarchy.
    std::vector<GameObject*>& tree = lists.tree;
    CollectTree(go, tree);
    for (GameObject* g : tree) {
        GameObject* p = g->ParentObject();
        g->activeInHierarchy_ = g->activeSelf_ && (!p || p->activeInHierarchy_);
    }
    // Callbacks may create, destroy or move objects; walk handles, not pointers.
    std::vector<Ref<GameObject>>& objs = lists.objs;
    objs.assign(tree.begin(), tree.end());
    std::vector<Ref<Component>>& comps = lists.comps;
    for (const Ref<GameObject>& r : objs) {
        GameObject* g = r.get();
        if (!g || g->deferred_)
            continue;
        comps.clear();
        for (std::size_t k = 1; k < g->components_.size(); ++k) comps.emplace_back(g->components_[k].get());
        for (auto& rc : comps) {
            // A component removed meanwhile reads null; one whose object went inactive is handled by
            // the nested activation that did it.
            if (Component* c = rc.get(); c && c->gameObject_ == g)
                Refresh(c);
        }
    }
}

void Lifecycle::WakeTree(GameObject* go) {
    ApplyActivation(go);
}

void Lifecycle::QueueStart(Component* c) {
    pendingStart_.emplace_back(c);
}

void Lifecycle::FlushStarts() {
    // Start may add components whose Start is then due as well; a few rounds settle it.
    for (int round = 0; round < 16 && !pendingStart_.empty(); ++round) {
        std::swap(pendingStart_, startScratch_);
        for (Ref<Component>& r : startScratch_) {
            Component* c = r.get();
            if (!c || c->started_ || !c->live_)
                continue;
            if (c->IsMarkedForDestroy() || c->gameObject_->IsMarkedForDestroy())
                continue;
            c->started_ = true;
            c->Start();
        }
        startScratch_.clear();
    }
}

void Lifecycle::MarkForDestroy(Object* o, double delaySeconds) {
    if (!o || o->markedForDestroy_)
        return;
    if (auto* t = dynamic_cast<Transform*>(o)) {
        (void)t;
        Log::Error("Destroying the transform component is not permitted. Destroy the game object instead.");
        return;
    }
    if (delaySeconds > 0.0) {
        delayed_.push_back({Ref<Object>(o), Time::timeAsDouble() + delaySeconds});
        return;
    }
    o->markedForDestroy_ = true;
    destroyQueue_.emplace_back(o);
}

void Lifecycle::ProcessDestroyQueue() {
    if (!delayed_.empty()) {
        double now = Time::timeAsDouble();
        for (Delayed& d : delayed_) {
            Object* o = d.object.get();
            if (o && d.time <= now + kTimeSlack && !o->markedForDestroy_) {
                o->markedForDestroy_ = true;
                destroyQueue_.emplace_back(o);
                d.object = nullptr;
            }
        }
        std::erase_if(delayed_, [](const Delayed& d) { return !d.object; });
    }
    // OnDestroy may destroy more; those go in the same frame.
    for (int round = 0; round < 16 && !destroyQueue_.empty(); ++round) {
        std::swap(destroyQueue_, destroyScratch_);
        for (Ref<Object>& r : destroyScratch_)
            if (Object* o = r.get())
                DestroyNow(o);
        destroyScratch_.clear();
    }
}

void Lifecycle::DestroyNow(Object* o) {
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        DestroyGameObjectNow(go);
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        DestroyComponentNow(c);
    }
}

void Lifecycle::DestroyComponentNow(Component* c) {
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("Destroying the transform component is not permitted. Destroy the game object instead.");
        return;
    }
    GameObject* go = c->gameObject_;
    if (c->dying_ || !go || go->dying_)
        return;
    c->dying_ = true;
    StructureStamp::Bump();
    Engine& e = Engine::Current();
    if (c->routineCount_ > 0)
        e.routines().StopAll(c);
    // The callbacks may take the whole object with them (DestroyImmediate of their own object).
    Ref<Component> self(c);
    if (c->live_) {
        c->live_ = false;
        c->OnDisable();
        if (!self)
            return;
    }
    if (c->awakened_) {
        c->OnDestroy();
        if (!self)
            return;
    }
    e.lifecycle().Unregister(c);
    if (c->routineCount_ > 0)
        e.routines().StopAll(c);
    auto& list = go->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) {
        std::unique_ptr<Component> doomed = std::move(*it);
        list.erase(it);
    }
}

void Lifecycle::DestroyGameObjectNow(GameObject* go) {
    if (go->dying_)
        return;
    std::vector<GameObject*> all;
    DestroyObjects(all, {go});
}

void Lifecycle::DestroyAll(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> fresh;
    for (GameObject* g : roots)
        if (!g->dying_)
            fresh.push_back(g);
    if (fresh.empty())
        return;
    std::vector<GameObject*> all;
    DestroyObjects(all, fresh);
}

void Lifecycle::DestroyObjects(std::vector<GameObject*>& all, std::vector<GameObject*> roots) {
    StructureStamp::Bump();
    Engine& e = Engine::Current();
    // Mark every object first so nothing in the doomed trees wakes up or gets re-enabled while the
    // callbacks run. Callbacks may attach new children to dying objects; repeat until none appear.
    std::size_t done = 0;
    auto collect = [&] {
        std::vector<GameObject*> tree;
        for (GameObject* r : roots) CollectTree(r, tree);
        for (GameObject* g : tree) {
            if (!g->dying_) {
                g->dying_ = true;
                all.push_back(g);
            }
        }
    };
    collect();
    while (done < all.size()) {
        std::size_t end = all.size();
        for (std::size_t i = done; i < end; ++i) {
            GameObject* g = all[i];
            for (std::size_t k = 1; k < g->components_.size(); ++k) {
                Component* c = g->components_[k].get();
                if (c->routineCount_ > 0)
                    e.routines().StopAll(c);
                if (c->live_) {
                    c->live_ = false;
                    c->OnDisable();
                }
            }
        }
        for (std::size_t i = done; i < end; ++i) {
            GameObject* g = all[i];
            for (std::size_t k = 1; k < g->components_.size(); ++k) {
                Component* c = g->components_[k].get();
                if (c->awakened_ && !c->dying_) {
                    c->dying_ = true;
                    c->OnDestroy();
                }
            }
        }
        done = end;
        collect();
    }
    for (GameObject* g : all) {
        for (std::size_t k = 1; k < g->components_.size(); ++k) {
            Component* c = g->components_[k].get();
            e.lifecycle().Unregister(c);
            if (c->routineCount_ > 0)
                e.routines().StopAll(c);
        }
    }
    // Unlink from anything that is not freed right here: a surviving parent, and children that
    // belong to another destruction still under way (callbacks may have re-parented them).
    for (GameObject* g : all) g->freeing_ = true;
    for (GameObject* g : all) {
        Transform* t = g->transform_;
        if (t->parent_ && !t->parent_->gameObject()->freeing_)
            t->SetParentLinks(nullptr);
        for (Transform* c : t->children_)
            if (!c->gameObject()->freeing_)
                c->parent_ = nullptr;
    }
    for (GameObject* g : all) {
        g->transform_->parent_ = nullptr;
        g->transform_->children_.clear();
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        GameObject* g = *it;
        std::unique_ptr<GameObject> doomed = g->scene_->Take(g);
    }
}

void Lifecycle::MoveToScene(const std::vector<GameObject*>& objects, Scene& scene) {
    for (GameObject* g : objects) {
        if (g->scene_ == &scene)
            continue;
        std::unique_ptr<GameObject> owned = g->scene_->Take(g);
        scene.Add(std::move(owned));
    }
}

}  // namespace engine
