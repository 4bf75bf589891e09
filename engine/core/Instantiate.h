#pragma once
#include "engine/core/Template.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class Component;
class GameObject;
class Transform;

// Builds a new object tree from a template in the active scene (or under `parent`) and returns its
// root, named like the template's root with "(Clone)" appended. References inside the template point
// to the new copies. The new objects wake (Awake, OnEnable) when the call returns. Null, with the
// reason logged, when the template cannot be built; nothing of it is left behind then.
GameObject* Instantiate(const Template& original, Transform* parent = nullptr);
GameObject* Instantiate(const Template& original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);

template <class T>
T* Instantiate(const TemplateRef<T>& original, Transform* parent = nullptr);
template <class T>
T* Instantiate(const TemplateRef<T>& original, Vector3 position, Quaternion rotation,
               Transform* parent = nullptr);

// Clones a live object and its children through their components' designer fields (run-time state
// starts fresh, as after loading). References that point into the cloned tree are remapped to the
// copies; references to anything outside stay as they are.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
// Clones the component's whole object tree and returns the copy of that component.
template <class T>
requires(!std::is_same_v<T, GameObject>) T* Instantiate(T* original, Transform* parent = nullptr);

// Copies one field value, remapping scene references through `remap` (identity for unmapped ones).
void CopyFieldValue(const TypeInfo& type, void* dst, const void* src, Object* (*remap)(Object*, void*),
                    void* ctx);

namespace detail {
GameObject* InstantiateTemplate(const Template& original, const Vector3* position, const Quaternion* rotation,
                                Transform* parent);
Component* CloneComponentTree(Component* original, Transform* parent);
void ReportMissingRootComponent(const Template& t, const std::string& typeName);
}  // namespace detail

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {

namespace detail {
// The root's T; a root without one is destroyed again (so nothing is left behind) and logged.
template <class T>
T* RootComponent(GameObject* go, const Template& t) {
    if constexpr (std::is_same_v<T, GameObject>) {
        return go;
    } else {
        if (!go)
            return nullptr;
        if (T* c = go->GetComponent<T>())
            return c;
        DestroyImmediate(go);
        ReportMissingRootComponent(t, ShortTypeName(typeid(T)));
        return nullptr;
    }
}
}  // namespace detail

template <class T>
T* Instantiate(const TemplateRef<T>& original, Transform* parent) {
    if (!original.asset)
        return nullptr;
    return detail::RootComponent<T>(detail::InstantiateTemplate(*original.asset, nullptr, nullptr, parent),
                                    *original.asset);
}

template <class T>
T* Instantiate(const TemplateRef<T>& original, Vector3 position, Quaternion rotation, Transform* parent) {
    if (!original.asset)
        return nullptr;
    return detail::RootComponent<T>(
        detail::InstantiateTemplate(*original.asset, &position, &rotation, parent), *original.asset);
}

template <class T>
requires(!std::is_same_v<T, GameObject>) T* Instantiate(T* original, Transform* parent) {
    if (!original)
        return nullptr;
    return dynamic_cast<T*>(detail::CloneComponentTree(original, parent));
}

}  // namespace engine
