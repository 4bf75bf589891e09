/*
 * Maps the address of a type's key to the functions that read and set a Ref to that type.
 */
#include "engine/core/RefField.h"

#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine::detail {

namespace {
// A local static, so registrations running during static initialisation find it already built.
std::unordered_map<const void*, RefOps>& Table() {
    static std::unordered_map<const void*, RefOps> table = [] {
        std::unordered_map<const void*, RefOps> t;
        // The engine's own targets every file may name.
        t[&RefKey<GameObject>::key] = MakeRefOps<GameObject>("GameObject");
        t[&RefKey<Transform>::key] = MakeRefOps<Transform>("Transform");
        t[&RefKey<Component>::key] = MakeRefOps<Component>("Component");
        return t;
    }();
    return table;
}
}  // namespace

void RegisterRefOps(const void* key, RefOps ops) {
    // The first registration of a key wins; later ones are ignored.
    Table().try_emplace(key, std::move(ops));
}

const RefOps* FindRefOps(const void* key) {
    auto& t = Table();
    auto it = t.find(key);
    // The pointer stays valid as the table grows, since unordered_map does not move its elements.
    return it == t.end() ? nullptr : &it->second;
}

}  // namespace engine::detail
