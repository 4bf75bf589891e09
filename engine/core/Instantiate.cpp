/*
 * Makes new object trees in two ways: templates are built from their data by ObjectBuilder, and
 * live objects are cloned through their designer fields. Cloning creates all the objects and
 * components first, noting each original with its copy in a CloneMap, and copies fields in a
 * second pass that looks references up in that map. Both ways run inside an ActivationBatch, so
 * names, poses and fields are set before the batch ends.
 */
#include "engine/core/Instantiate.h"

#include <fmt/format.h>

#include <unordered_map>

#include "engine/core/ActivationBatch.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectBuilder.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

namespace engine {

// Assigns a value whole when its type holds no references, and otherwise walks down through lists
// and records until it reaches them. Each reference goes through `remap`, with `ctx` handed on
// untouched.
void CopyFieldValue(const TypeInfo& type, void* dst, const void* src, Object* (*remap)(Object*, void*),
                    void* ctx) {
    if (!type.hasRefs) {
        type.assign(dst, src);
        return;
    }
    switch (type.kind) {
        case FieldKind::List: {
            std::size_t n = type.size(src);
            // A fixed-size array cannot be resized and needs no resizing, since source and
            // destination share one type.
            if (type.fixedCount == 0)
                type.resize(dst, n);
            for (std::size_t i = 0; i < n; ++i)
                CopyFieldValue(*type.element, type.at(dst, i), type.at(const_cast<void*>(src), i), remap,
                               ctx);
            return;
        }
        case FieldKind::Record: {
            // Listing the fields collects pointers into both instances. They have the same type,
            // so entry i names the same field on both sides. The const_cast is there because
            // `fields` takes a mutable pointer; the source values are only read.
            FieldList d, s;
            type.fields(dst, d);
            type.fields(const_cast<void*>(src), s);
            for (std::size_t i = 0; i < d.entries.size() && i < s.entries.size(); ++i)
                CopyFieldValue(*d.entries[i].type, d.entries[i].field, s.entries[i].field, remap, ctx);
            return;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            Object* target = type.getRef(src);
            // When setRef turns the remapped object down, the field falls back to the original
            // target.
            if (!type.setRef(dst, remap(target, ctx)))
                type.setRef(dst, target);
            return;
        }
        default:
            type.assign(dst, src);
            return;
    }
}

namespace detail {

GameObject* InstantiateTemplate(const Template& original, const Vector3* position, const Quaternion* rotation,
                                Transform* parent) {
    DataErrors errors(original.file());
    GameObject* root = nullptr;
    {
        // The inner block decides when the batch ends: after naming, placing or destroying the new
        // objects, but before the error is logged and the root is returned.
        ActivationBatch batch;
        ObjectBuilder builder(original.file(), errors);
        Scene& scene = parent ? *parent->gameObject()->scene() : SceneManager::GetActiveScene();
        root = builder.Build(original.root(), "", parent ? nullptr : &scene, parent);
        // References wait until the whole tree is built, because a field may point to an object
        // that comes later in the template.
        if (root)
            builder.ResolveReferences();
        // A single error discards everything built, even if there is a root, so the caller gets a
        // complete tree or null.
        if (!errors.empty()) {
            builder.DestroyBuilt();
            root = nullptr;
        } else {
            root->SetName(root->name() + "(Clone)");
            if (position && rotation)
                root->transform()->SetPositionAndRotation(*position, *rotation);
        }
    }
    if (!root)
        Log::Error("Cannot instantiate template \"{}\":\n{}", original.name(), errors.ToString());
    return root;
}

namespace {

// What one clone run has to remember. `map` leads from original objects, transforms and components
// to their copies. `components` and `types` run in parallel: types[i] describes the pair
// components[i], so both must be extended together.
struct CloneMap {
    std::unordered_map<Object*, Object*> map;
    std::vector<std::pair<Component*, Component*>> components;  // original, copy
    std::vector<const ComponentType*> types;
};

// Returns the copy of an object inside the cloned tree and anything else unchanged. Null has no
// entry in the map, so it stays null.
Object* Remap(Object* o, void* ctx) {
    auto& m = static_cast<CloneMap*>(ctx)->map;
    auto it = m.find(o);
    return it == m.end() ? o : it->second;
}

// Copies one object and then its children, so each parent copy exists before it is passed down.
// Components are only created and recorded here; their designer fields are filled in by CloneTree.
GameObject* CloneObject(GameObject& src, Transform* parent, Scene& scene, CloneMap& m) {
    GameObject* copy =
        parent ? GameObject::Create(src.name(), parent) : GameObject::Create(src.name(), scene);
    copy->SetTag(src.tag());
    copy->SetLayer(src.layer());
    // The object's own flag is copied, not its state in the hierarchy. An original that is
    // inactive only because of its parent therefore gives a copy that can be active elsewhere.
    copy->SetActive(src.activeSelf());
    copy->transform()->SetLocalPositionAndRotation(src.transform()->localPosition(),
                                                   src.transform()->localRotation());
    copy->transform()->SetLocalScale(src.transform()->localScale());
    m.map[&src] = copy;
    m.map[src.transform()] = copy->transform();
    for (const auto& c : src.components()) {
        // GameObject::Create has already given the copy a Transform, and its pose was set above.
        if (c.get() == src.transform())
            continue;
        const ComponentType* type = ComponentRegistry::FindFor(*c);
        if (!type) {
            Log::Error(
                "Instantiate: \"{}\" has a {} that is not a registered component; the copy goes without it",
                src.name(), ShortTypeName(typeid(*c)));
            // A skipped component gets no map entry, so fields that refer to it keep pointing at
            // the original one.
            continue;
        }
        Component* dst = type->add(*copy);
        if (auto* b = dynamic_cast<Behaviour*>(c.get()))
            if (auto* db = dynamic_cast<Behaviour*>(dst))
                db->SetEnabled(b->enabled());
        m.map[c.get()] = dst;
        m.components.emplace_back(c.get(), dst);
        m.types.push_back(type);
    }
    for (int i = 0, n = src.ChildCount(); i < n; ++i)
        CloneObject(*src.ChildObject(i), copy->transform(), scene, m);
    return copy;
}

GameObject* CloneTree(GameObject* original, const Vector3* position, const Quaternion* rotation,
                      Transform* parent, CloneMap& m) {
    if (!original)
        return nullptr;
    ActivationBatch batch;
    Scene& scene = parent ? *parent->gameObject()->scene() : SceneManager::GetActiveScene();
    GameObject* root = CloneObject(*original, parent, scene, m);
    // Fields are copied once every copy exists, so references inside the tree can be remapped.
    for (std::size_t i = 0; i < m.components.size(); ++i) {
        FieldList s, d;
        m.types[i]->fields(*m.components[i].first, s);
        m.types[i]->fields(*m.components[i].second, d);
        for (std::size_t k = 0; k < s.entries.size() && k < d.entries.size(); ++k)
            CopyFieldValue(*s.entries[k].type, d.entries[k].field, s.entries[k].field, &Remap, &m);
    }
    root->SetName(original->name() + "(Clone)");
    // Replaces the local pose copied from the original; scale is kept. The callers pass both
    // pointers or neither.
    if (position && rotation)
        root->transform()->SetPositionAndRotation(*position, *rotation);
    return root;
}

}  // namespace

void ReportMissingRootComponent(const Template& t, const std::string& typeName) {
    Log::Error("Cannot instantiate template \"{}\": its root has no {}", t.name(), typeName);
}

// Clones the tree of the component's object and finds the copy by the address of the original. A
// search by type could not tell two components of the same type apart.
Component* CloneComponentTree(Component* original, Transform* parent) {
    CloneMap m;
    if (!CloneTree(original->gameObject(), nullptr, nullptr, parent, m))
        return nullptr;
    return dynamic_cast<Component*>(Remap(original, &m));
}

}  // namespace detail

GameObject* Instantiate(const Template& original, Transform* parent) {
    return detail::InstantiateTemplate(original, nullptr, nullptr, parent);
}

GameObject* Instantiate(const Template& original, Vector3 position, Quaternion rotation, Transform* parent) {
    return detail::InstantiateTemplate(original, &position, &rotation, parent);
}

GameObject* Instantiate(GameObject* original, Transform* parent) {
    detail::CloneMap m;
    return detail::CloneTree(original, nullptr, nullptr, parent, m);
}

GameObject* Instantiate(GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    detail::CloneMap m;
    return detail::CloneTree(original, &position, &rotation, parent, m);
}

}  // namespace engine
