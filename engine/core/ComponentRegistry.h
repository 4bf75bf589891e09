#pragma once
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/FieldTypes.h"
#include "engine/core/RefField.h"

namespace engine {

class Component;
class GameObject;

// One component type that scene and template files may name.
struct ComponentType {
    std::string name;  // the JSON "type", the class name without namespace
    std::type_index type = typeid(void);
    Component* (*add)(GameObject&) = nullptr;             // AddComponent<T>() on the object
    void (*fields)(Component&, FieldVisitor&) = nullptr;  // the type's Fields
    bool (*is)(const Component&) = nullptr;               // is this component a T (or derived)?
};

// Component types by name and by C++ type. Filled at static initialisation by
// ENGINE_REGISTER_COMPONENT, or explicitly with Register<T>(name).
class ComponentRegistry {
public:
    template <class T>
    static const ComponentType& Register(std::string_view name);

    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(std::type_index type);
    // The entry for the dynamic type of c (what a clone has to create).
    static const ComponentType* FindFor(const Component& c);
    static std::vector<std::string> Names();

private:
    static const ComponentType& Add(ComponentType entry);
};

namespace detail {
std::string_view StripNamespace(std::string_view qualified);

// AddComponent may hand back a pointer or a reference; either becomes a Component*.
inline Component* AsComponentPtr(Component* c) {
    return c;
}
inline Component* AsComponentPtr(Component& c) {
    return &c;
}
template <class T, class G>
Component* AddAs(G& go) {
    return AsComponentPtr(go.template AddComponent<T>());
}
}  // namespace detail

template <class T>
const ComponentType& ComponentRegistry::Register(std::string_view name) {
    ComponentType e;
    e.name = std::string(detail::StripNamespace(name));
    e.type = typeid(T);
    e.add = [](GameObject& go) { return detail::AddAs<T>(go); };
    e.fields = [](Component& c, FieldVisitor& v) {
        if constexpr (HasFields<T>)
            static_cast<T&>(c).Fields(v);
    };
    e.is = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    detail::RegisterRefOps(&detail::RefKey<T>::key, detail::MakeRefOps<T>(e.name));
    return Add(std::move(e));
}

}  // namespace engine

// At namespace scope in the component's .cpp: makes the type nameable from scene and template files.
// The library holding the .cpp must be linked whole into the program (see the root CMakeLists) or the
// linker may drop a component nobody names in code. The name takes a counter, not the line, so two
// registrations compiled into one unity batch never clash.
#define ENGINE_REGISTER_COMPONENT(T)                                                                     \
    [[maybe_unused]] static const ::engine::ComponentType& ENGINE_PP_CAT(engine_registered_, __COUNTER__) = \
        ::engine::ComponentRegistry::Register<T>(#T);
#define ENGINE_PP_CAT_(a, b) a##b
#define ENGINE_PP_CAT(a, b) ENGINE_PP_CAT_(a, b)
