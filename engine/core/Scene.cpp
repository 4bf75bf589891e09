/*
 * Owns game objects in a list that may hold empty slots. Each object knows its slot through
 * sceneSlot_, so Take finds it without a search and leaves a null behind. The queries that walk
 * the list call Compact first and can then use the entries without a null check. The live count
 * covers objects, not slots, so it needs no compaction.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    // Normally empty by now (unloading destroys objects with their callbacks). Whatever is left is
    // freed without callbacks; cut the links first so no destructor walks a freed neighbour.
    for (auto& g : objects_) {
        if (!g)
            continue;
        g->dying_ = true;
        g->transform()->parent_ = nullptr;
        g->transform()->children_.clear();
    }
    objects_.clear();
}

void Scene::Add(std::unique_ptr<GameObject> go) {
    go->scene_ = this;
    go->sceneSlot_ = static_cast<int>(objects_.size());
    objects_.push_back(std::move(go));
    ++liveCount_;
}

std::unique_ptr<GameObject> Scene::Take(GameObject* go) {
    int slot = go->sceneSlot_;
    // The last test rejects an object whose slot number belongs to a different object here, such
    // as one owned by another scene.
    if (slot < 0 || slot >= static_cast<int>(objects_.size()) || objects_[slot].get() != go)
        return nullptr;
    std::unique_ptr<GameObject> owned = std::move(objects_[slot]);
    holes_ = true;
    --liveCount_;
    go->scene_ = nullptr;
    go->sceneSlot_ = -1;
    return owned;
}

void Scene::Compact() const {
    if (!holes_)
        return;
    holes_ = false;
    std::size_t w = 0;
    // Slots A, null, C become A, C: C moves from slot 2 to 1, its sceneSlot_ is set to 1 and the
    // list shrinks to 2 entries.
    for (std::size_t r = 0; r < objects_.size(); ++r) {
        if (!objects_[r])
            continue;
        if (w != r)
            objects_[w] = std::move(objects_[r]);
        objects_[w]->sceneSlot_ = static_cast<int>(w);
        ++w;
    }
    objects_.resize(w);
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    Compact();
    std::vector<GameObject*> r;
    for (const auto& g : objects_)
        if (!g->transform()->parent())
            r.push_back(g.get());
    return r;
}

int Scene::rootCount() const {
    return static_cast<int>(GetRootGameObjects().size());
}

std::vector<GameObject*> Scene::GetAllGameObjects() const {
    Compact();
    std::vector<GameObject*> r;
    r.reserve(objects_.size());
    for (const auto& g : objects_) r.push_back(g.get());
    return r;
}

}  // namespace engine
