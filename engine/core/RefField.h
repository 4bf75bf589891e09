#pragma once
// References to scene objects as designer fields: Ref<GameObject> and Ref<T> of a component (or of an
// interface a component implements). In files they are paths, resolved after the whole file is built.
#include <type_traits>

#include "engine/core/FieldTypes.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;

template <class T>
struct FieldType<Ref<T>> {
    static const TypeInfo& Get() {
        return detail::MakeInfo<Ref<T>>([](TypeInfo& t) {
            t.kind = std::is_same_v<T, GameObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
            t.name = ShortTypeName(typeid(T));
            t.hasRefs = true;
            t.getRef = [](const void* p) -> Object* {
                T* target = static_cast<const Ref<T>*>(p)->get();
                if constexpr (std::is_base_of_v<Object, T>)
                    return target;
                else
                    return dynamic_cast<Object*>(target);
            };
            t.setRef = [](void* p, Object* o) {
                auto* ref = static_cast<Ref<T>*>(p);
                if (!o) {
                    *ref = nullptr;
                    return true;
                }
                T* target = dynamic_cast<T*>(o);
                if (!target)
                    return false;
                *ref = target;
                return true;
            };
        });
    }
};

}  // namespace engine
