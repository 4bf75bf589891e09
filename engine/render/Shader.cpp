/*
 * Gives each property name a small integer id on first use and turns ids back into names. One
 * table, created on the first call, serves the whole program.
 */
#include "engine/render/Shader.h"

#include <unordered_map>
#include <vector>

namespace engine {

namespace {
struct Table {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};
Table& T() {
    static Table t;
    return t;
}
}  // namespace

int Shader::PropertyToID(const std::string& name) {
    Table& t = T();
    auto it = t.ids.find(name);
    if (it != t.ids.end())
        return it->second;
    // The id is the name's index in names: the first gets 0, the next 1. Entries must therefore
    // never be removed or reordered.
    const int id = static_cast<int>(t.names.size());
    t.ids.emplace(name, id);
    t.names.push_back(name);
    return id;
}

const std::string& Shader::IDToName(int id) {
    static const std::string kNone;
    const Table& t = T();
    return id >= 0 && id < static_cast<int>(t.names.size()) ? t.names[static_cast<std::size_t>(id)] : kNone;
}

int Shader::ColorId() {
    static const int id = PropertyToID("_Color");
    return id;
}

int Shader::EmissionColorId() {
    static const int id = PropertyToID("_EmissionColor");
    return id;
}

}  // namespace engine
