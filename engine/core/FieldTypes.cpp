/*
 * Turns C++ type names into readable ones and supplies the TypeInfo of the field types that need
 * no template; each is built on its first Get and then shared.
 */
#include "engine/core/FieldTypes.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    // The demangled buffer comes from malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                             std::free);
    std::string n = (status == 0 && d) ? d.get() : type.name();
    // Drop namespaces but keep template arguments readable: strip "ns::" prefixes at depth 0.
    int depth = 0;
    std::size_t cut = 0;
    // Testing i + 1 keeps the look-ahead in bounds and an empty string out of the loop.
    for (std::size_t i = 0; i + 1 < n.size(); ++i) {
        if (n[i] == '<')
            ++depth;
        if (n[i] == '>')
            --depth;
        // "engine::List<engine::Item>" cuts at 8 and gives "List<engine::Item>", as the inner "::"
        // sits at depth 1.
        if (depth == 0 && n[i] == ':' && n[i + 1] == ':')
            cut = i + 2;
    }
    return n.substr(cut);
}

// Container names build on NAME, such as "list of string".
#define ENGINE_SIMPLE_FIELD_TYPE(T, KIND, NAME)      \
    const TypeInfo& FieldType<T>::Get() {            \
        return detail::MakeInfo<T>([](TypeInfo& t) { \
            t.kind = FieldKind::KIND;                \
            t.name = NAME;                           \
        });                                          \
    }
ENGINE_SIMPLE_FIELD_TYPE(bool, Bool, "boolean")
ENGINE_SIMPLE_FIELD_TYPE(std::string, String, "string")
ENGINE_SIMPLE_FIELD_TYPE(Vector2, Vector2, "Vector2")
ENGINE_SIMPLE_FIELD_TYPE(Vector3, Vector3, "Vector3")
ENGINE_SIMPLE_FIELD_TYPE(Quaternion, Quaternion, "rotation")
ENGINE_SIMPLE_FIELD_TYPE(Color, Color, "Color")
ENGINE_SIMPLE_FIELD_TYPE(AnimationCurve, Curve, "curve")
#undef ENGINE_SIMPLE_FIELD_TYPE

}  // namespace engine
