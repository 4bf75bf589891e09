#pragma once
// References to scene objects as designer fields: Ref<GameObject> and Ref<T> of a component (or of an
// interface a component implements). In files they are paths, resolved after the whole file is built.
//
// A Ref<T> field may name a type that is only forward-declared where the field is declared (a wheel
// referring to its vehicle and back). So the field description holds no casts of its own: it asks the
// table of reference targets, which ENGINE_REGISTER_COMPONENT fills for every registered component
// and ENGINE_REGISTER_REF_TYPE for interfaces that are not components themselves.
#include <string>
#include <type_traits>

#include "engine/core/FieldTypes.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;

namespace detail {
template <class T>
struct RefKey {
    static inline const char key = 0;  // its address identifies T, complete or not
};

struct RefOps {
    std::string name;
    Object* (*get)(const void* ref) = nullptr;
    bool (*set)(void* ref, Object* target) = nullptr;  // false when the target is not a T
};
void RegisterRefOps(const void* key, RefOps ops);
const RefOps* FindRefOps(const void* key);

// Needs T complete: used where the type is registered.
template <class T>
RefOps MakeRefOps(std::string name) {
    RefOps ops;
    ops.name = std::move(name);
    ops.get = [](const void* p) -> Object* {
        T* target = static_cast<const Ref<T>*>(p)->get();
        if constexpr (std::is_base_of_v<Object, T>)
            return target;
        else
            return dynamic_cast<Object*>(target);
    };
    ops.set = [](void* p, Object* o) {
        T* target = dynamic_cast<T*>(o);
        if (!target)
            return false;
        *static_cast<Ref<T>*>(p) = target;
        return true;
    };
    return ops;
}
template <class T>
bool RegisterRefType(std::string_view qualifiedName);
}  // namespace detail

template <class T>
struct FieldType<Ref<T>> {
    static const TypeInfo& Get() {
        return detail::MakeInfo<Ref<T>>([](TypeInfo& t) {
            t.kind = std::is_same_v<T, GameObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
            t.name = "reference";
            t.hasRefs = true;
            t.getRef = [](const void* p) -> Object* {
                const detail::RefOps* ops = detail::FindRefOps(&detail::RefKey<T>::key);
                return ops ? ops->get(p) : nullptr;
            };
            t.setRef = [](void* p, Object* o) {
                if (!o) {
                    static_cast<Ref<T>*>(p)->reset();
                    return true;
                }
                const detail::RefOps* ops = detail::FindRefOps(&detail::RefKey<T>::key);
                return ops && ops->set(p, o);
            };
            t.refTypeName = []() -> std::string {
                const detail::RefOps* ops = detail::FindRefOps(&detail::RefKey<T>::key);
                return ops ? ops->name : std::string();
            };
        });
    }
};

}  // namespace engine

// At namespace scope in a .cpp where T is complete: lets Ref<T> fields of a type that is not itself a
// registered component (an interface such as a control source) be set from files.
#define ENGINE_REGISTER_REF_TYPE(T)                                                    \
    [[maybe_unused]] static const bool ENGINE_PP_REF_CAT(engine_ref_type_, __COUNTER__) = \
        ::engine::detail::RegisterRefType<T>(#T);
#define ENGINE_PP_REF_CAT_(a, b) a##b
#define ENGINE_PP_REF_CAT(a, b) ENGINE_PP_REF_CAT_(a, b)

namespace engine::detail {
std::string_view StripNamespace(std::string_view qualified);
template <class T>
bool RegisterRefType(std::string_view qualifiedName) {
    RegisterRefOps(&RefKey<T>::key, MakeRefOps<T>(std::string(StripNamespace(qualifiedName))));
    return true;
}
}  // namespace engine::detail
