/*
 * Collects objects tracked during nested batches in one global list and wakes them when the depth
 * counter falls back to zero.
 */
#include "engine/core/ActivationBatch.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"

namespace engine {

namespace {
int g_depth = 0;
std::vector<Ref<GameObject>>& Tracked() {
    static std::vector<Ref<GameObject>> t;
    return t;
}
}  // namespace

ActivationBatch::ActivationBatch() {
    ++g_depth;
}

ActivationBatch::~ActivationBatch() {
    if (--g_depth > 0)
        return;
    std::vector<Ref<GameObject>> list;
    // Emptying the shared list first means objects tracked by a batch opened during waking land in
    // a fresh list.
    list.swap(Tracked());
    // Wake whole trees from their top, so parents run before children as on a normal activation.
    std::vector<Ref<GameObject>> roots;
    for (const Ref<GameObject>& r : list) {
        GameObject* g = r.get();
        if (!g)
            continue;
        GameObject* p = g->ParentObject();
        if (!p || !p->deferred_)
            roots.push_back(r);
    }
    // Flags are cleared only after the roots are picked, since that choice reads the parent's
    // flag, and before any waking.
    for (const Ref<GameObject>& r : list)
        if (GameObject* g = r.get())
            g->deferred_ = false;
    for (const Ref<GameObject>& r : roots)
        if (GameObject* g = r.get())
            Lifecycle::WakeTree(g);
}

bool ActivationBatch::active() {
    return g_depth > 0;
}

void ActivationBatch::Track(GameObject* go) {
    Tracked().emplace_back(go);
}

}  // namespace engine
