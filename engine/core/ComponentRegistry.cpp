/*
 * Holds the component types that can be created by name, indexed by short name and by C++ type.
 * byName owns the entries and byType points into them, so an entry is added to both and neither
 * drops one here.
 */
#include "engine/core/ComponentRegistry.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Entries sit behind unique_ptr so that the references handed out stay valid as the tables grow.
// std::less<> lets a string_view be looked up without building a string.
struct Tables {
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName;
    std::unordered_map<std::type_index, const ComponentType*> byType;
};
// Built on first use, because registrations run during static initialisation, where the order
// between source files is not fixed.
Tables& T() {
    static Tables t;
    return t;
}
}  // namespace

namespace detail {
// "engine::Light" becomes "Light"; a name without "::" is returned whole.
std::string_view StripNamespace(std::string_view qualified) {
    auto p = qualified.rfind("::");
    return p == std::string_view::npos ? qualified : qualified.substr(p + 2);
}
}  // namespace detail

const ComponentType& ComponentRegistry::Add(ComponentType entry) {
    auto& t = T();
    // Registering twice (a header-level registration seen from several files) keeps the first.
    if (auto it = t.byType.find(entry.type); it != t.byType.end())
        return *it->second;
    // The name is claimed with a null pointer first, so entry is still intact for the message if
    // the name is taken.
    auto [it, inserted] = t.byName.try_emplace(entry.name, nullptr);
    if (!inserted) {
        // Two classes with one short name: files could not tell them apart. The first keeps the name.
        Log::Error("Component type name \"{}\" registered twice; the second class is not nameable in files",
                   entry.name);
        return *it->second;
    }
    it->second = std::make_unique<ComponentType>(std::move(entry));
    // Reads the type from the stored entry, since entry has been moved from.
    t.byType[it->second->type] = it->second.get();
    return *it->second;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    auto& t = T();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
    auto& t = T();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::FindFor(const Component& c) {
    return Find(std::type_index(typeid(c)));
}

// The names come out sorted, as std::map keeps its keys in order.
std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    for (auto& [n, e] : T().byName) names.push_back(n);
    return names;
}

}  // namespace engine
