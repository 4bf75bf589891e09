#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Scene;
class Transform;

// A node of a scene: name, tag, layer (0–31), active flag, a Transform (always the first component)
// and an ordered list of components. Objects are owned by their scene; keep Ref<GameObject> to hold
// on to one across frames.
class GameObject final : public Object {
public:
    // Creates an active object in the active scene, or under `parent` (then in the parent's scene).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    // Creates an object in the given scene.
    static GameObject* Create(std::string name, Scene& scene);
    ~GameObject() override;

    const std::string& name() const override { return name_; }
    void SetName(std::string name) override { name_ = std::move(name); }
    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating runs Awake (first time) and OnEnable on the object and its newly active descendants;
    // deactivating runs OnDisable and stops their routines.
    void SetActive(bool active);

    // Adds a component; on an active object Awake and OnEnable run before this returns.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Adds an already constructed component (used by the type registry).
    Component* AddComponent(std::unique_ptr<Component> component);

    // Lookups. Types are matched with dynamic_cast, so T may be a base class or an interface.
    // Components destroyed with Destroy() are still found until the end of the frame.
    // On this object only:
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> r;
        CollectOwn(r);
        return r;
    }
    // This object, then its ancestors nearest first. Inactive objects are skipped unless asked.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* g = this; g; g = g->ParentObject()) {
            if (!includeInactive && !g->activeInHierarchy_)
                continue;
            if (T* t = g->GetComponent<T>())
                return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> r;
        for (const GameObject* g = this; g; g = g->ParentObject())
            if (includeInactive || g->activeInHierarchy_)
                g->CollectOwn(r);
        return r;
    }
    // This object, then its descendants depth first in child order. An inactive object (and so
    // its whole subtree) is skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_)
            return nullptr;
        if (T* t = GetComponent<T>())
            return t;
        for (int i = 0, n = ChildCount(); i < n; ++i)
            if (T* t = ChildObject(i)->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> r;
        CollectInChildren(r, includeInactive);
        return r;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Scene-wide searches over every loaded scene (the active one first, then the persistent one).
    // Only active objects are found.
    static GameObject* Find(const std::string& nameOrPath);
    static GameObject* FindWithTag(const std::string& tag);
    static GameObject* FindGameObjectWithTag(const std::string& tag) { return FindWithTag(tag); }
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    // Calls fn for every object of every loaded scene in order (inactive ones too).
    static void ForEachLoaded(const std::function<void(GameObject&)>& fn);

    // Tree walking without Transform, for the templates above.
    GameObject* ParentObject() const;
    int ChildCount() const;
    GameObject* ChildObject(int index) const;

private:
    friend class Lifecycle;
    friend class Scene;
    friend class Transform;
    friend class ActivationBatch;

    GameObject(std::string name, Scene* scene);
    void Attach(std::unique_ptr<Component> c);

    template <class T>
    void CollectOwn(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
    }
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_)
            return;
        CollectOwn(out);
        for (int i = 0, n = ChildCount(); i < n; ++i) ChildObject(i)->CollectInChildren(out, includeInactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool deferred_ = false;  // created inside an ActivationBatch that has not ended yet
    bool dying_ = false;     // being destroyed right now
    bool freeing_ = false;   // in the set whose memory is released right now
    Scene* scene_ = nullptr;
    int sceneSlot_ = -1;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

// Every component of type T on active objects of the loaded scenes.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> r;
    GameObject::ForEachLoaded([&](GameObject& g) {
        if (!includeInactive && !g.activeInHierarchy())
            return;
        for (const auto& c : g.components())
            if (auto* t = dynamic_cast<T*>(c.get()))
                r.push_back(t);
    });
    return r;
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInParent(bool includeInactive) const {
    return gameObject_->GetComponentsInParent<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine

#include "engine/core/Transform.h"
