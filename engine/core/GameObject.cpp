/*
 * Creates scene objects, attaches components, switches objects on and off and searches the loaded
 * scenes. A new object gets its Transform in the constructor, passes into the ownership of its
 * scene and is put under its parent only after that. Attached components are linked to their
 * object first and then handed to the lifecycle, which may run their callbacks. The searches share
 * ForEachLoaded, so the first match follows scene order and then object order.
 */
#include "engine/core/GameObject.h"

#include "engine/core/ActivationBatch.h"
#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StructureStamp.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

namespace engine {

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    transform_ = t.get();
    // The Transform has to be the first entry: the destructor pops from the back and counts on the
    // last one left being the Transform.
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Later components may depend on earlier ones (a collider on its body), so go in reverse; the
    // transform goes last.
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Scene& scene = parent ? *parent->gameObject()->scene() : SceneManager::GetActiveScene();
    GameObject* go = Create(std::move(name), scene);
    if (parent)
        go->transform_->SetParent(parent, false);
    return go;
}

GameObject* GameObject::Create(std::string name, Scene& scene) {
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name), &scene));
    GameObject* go = owned.get();
    scene.Add(std::move(owned));
    // While a batch is open the object is only marked and tracked, so its activation waits for the
    // batch.
    if (ActivationBatch::active()) {
        go->deferred_ = true;
        ActivationBatch::Track(go);
    }
    return go;
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    // What the physics world derives from the tree (collision filtering) follows the layer.
    if (layer != layer_)
        StructureStamp::Bump();
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    GameObject* parent = ParentObject();
    // The effective state needs both the own flag and an active parent. Switching on a child of an
    // inactive parent gives false, which equals the current state, so only the flag changes and no
    // activation runs.
    bool now = active && (!parent || parent->activeInHierarchy_);
    if (now != activeInHierarchy_)
        Lifecycle::ApplyActivation(this);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component)
        return nullptr;
    Component* raw = component.get();
    Attach(std::move(component));
    return raw;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    // A component added while its object is being destroyed is stored, so it is freed with the
    // object, but it is not registered or woken.
    if (dying_)
        return;
    Engine::Current().lifecycle().Register(raw);
    Lifecycle::Refresh(raw);
}

GameObject* GameObject::ParentObject() const {
    Transform* p = transform_->parent();
    return p ? p->gameObject() : nullptr;
}

int GameObject::ChildCount() const {
    return transform_->childCount();
}

GameObject* GameObject::ChildObject(int index) const {
    return transform_->GetChild(index)->gameObject();
}

void GameObject::ForEachLoaded(const std::function<void(GameObject&)>& fn) {
    for (Scene* s : SceneManager::loadedScenes())
        for (GameObject* g : s->GetAllGameObjects()) fn(*g);
}

namespace {
// Matches the first path segment by object name and leaves the rest to Transform::Find.
// "/Car/Wheel" gives first "Car" and rest "Wheel", and the leading slash rules out any "Car" that
// has a parent. If one "Car" has no active "Wheel", later objects of that name are still tried.
GameObject* FindPath(const std::string& path) {
    bool fromRoot = !path.empty() && path[0] == '/';
    std::string p = fromRoot ? path.substr(1) : path;
    std::size_t slash = p.find('/');
    std::string first = p.substr(0, slash);
    std::string rest = slash == std::string::npos ? std::string() : p.substr(slash + 1);
    GameObject* found = nullptr;
    GameObject::ForEachLoaded([&](GameObject& g) {
        if (found || !g.activeInHierarchy() || g.name() != first)
            return;
        if (fromRoot && g.transform()->parent())
            return;
        Transform* t = rest.empty() ? g.transform() : g.transform()->Find(rest);
        if (t && t->gameObject()->activeInHierarchy())
            found = t->gameObject();
    });
    return found;
}
}  // namespace

GameObject* GameObject::Find(const std::string& nameOrPath) {
    if (nameOrPath.find('/') != std::string::npos)
        return FindPath(nameOrPath);
    GameObject* found = nullptr;
    // ForEachLoaded cannot be stopped early, so the test of `found` is what keeps the first match
    // from being replaced.
    ForEachLoaded([&](GameObject& g) {
        if (!found && g.activeInHierarchy() && g.name() == nameOrPath)
            found = &g;
    });
    return found;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    GameObject* found = nullptr;
    ForEachLoaded([&](GameObject& g) {
        if (!found && g.activeInHierarchy() && g.CompareTag(tag))
            found = &g;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> r;
    ForEachLoaded([&](GameObject& g) {
        if (g.activeInHierarchy() && g.CompareTag(tag))
            r.push_back(&g);
    });
    return r;
}

}  // namespace engine
