#pragma once
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Component;
class GameObject;
class Scene;

// Per-engine bookkeeping behind the object model: the lists of components that take part in each
// update phase, the Start queue and the destroy queue, plus the state transitions (wake, enable,
// disable, destroy) that every path (creation, activation, parenting, destruction) goes through.
class Lifecycle {
public:
    Lifecycle();
    ~Lifecycle();

    // A component joins the update lists it overrides (cheap detection, no per-frame cost for
    // components without updates).
    void Register(Component* c);
    void Unregister(Component* c);

    // Brings a component's Awake / OnEnable / OnDisable in line with its object's and its own
    // state. Idempotent; every state change funnels through here.
    static void Refresh(Component* c);
    // Recomputes activeInHierarchy below (and including) `go` from its parent, then refreshes
    // every component of the subtree, parents first.
    static void ApplyActivation(GameObject* go);
    // Wakes a tree that was built inside an ActivationBatch.
    static void WakeTree(GameObject* go);

    void QueueStart(Component* c);
    void FlushStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();

    void MarkForDestroy(Object* o, double delaySeconds);
    void ProcessDestroyQueue();
    static void DestroyNow(Object* o);
    // Destroys every object of the list (scene unload), with the usual callbacks.
    static void DestroyAll(const std::vector<GameObject*>& roots);
    // Moves objects (a whole tree) to another scene; no callbacks.
    static void MoveToScene(const std::vector<GameObject*>& objects, Scene& scene);

    int updateCount() const { return static_cast<int>(update_.size()); }

private:
    struct Delayed {
        Ref<Object> object;
        double time;
    };
    template <class F>
    void RunList(std::vector<Component*>& list, bool& holes, F call);
    void CompactList(std::vector<Component*>& list, int Component::*slot);
    static void DestroyGameObjectNow(GameObject* go);
    static void DestroyComponentNow(Component* c);
    static void DestroyObjects(std::vector<GameObject*>& all, std::vector<GameObject*> roots);

    std::vector<Component*> fixed_, update_, late_;
    bool fixedHoles_ = false, updateHoles_ = false, lateHoles_ = false;
    int iterating_ = 0;
    std::vector<Ref<Component>> pendingStart_, startScratch_;
    std::vector<Ref<Object>> destroyQueue_, destroyScratch_;
    std::vector<Delayed> delayed_;
};

}  // namespace engine
