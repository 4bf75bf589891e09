#pragma once
// FieldType<T>: the TypeInfo of every C++ type a designer field may have. Scalars, engine math types
// and curves are described in FieldTypes.cpp; containers, enums and records are built here from their
// element types. References (Ref<T>) and assets (std::shared_ptr<T>, TemplateRef<T>) add their own
// specialisations in RefField.h and AssetField.h.
#include <array>
#include <concepts>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// Readable name of a C++ type for messages ("EngineConfig", not "N8curbside12EngineConfigE").
std::string ShortTypeName(const std::type_info& type);

// A plain record: any class with a `void Fields(FieldVisitor&)` member.
template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) {
    t.Fields(v);
};

// Any type that has a FieldType description can be a field (and, through the asset store, a file).
template <class T>
concept Reflectable = requires {
    FieldType<T>::Get();
};

namespace detail {
template <class T>
void AssignAs(void* dst, const void* src) {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
}
// Builds a TypeInfo once, on first use, with the copy operation filled in.
template <class T, class Fill>
const TypeInfo& MakeInfo(Fill fill) {
    static const TypeInfo info = [&] {
        TypeInfo t;
        t.assign = &AssignAs<T>;
        fill(t);
        return t;
    }();
    return info;
}
}  // namespace detail

#define ENGINE_FIXED_FIELD_TYPE(T)    \
    template <>                       \
    struct FieldType<T> {             \
        static const TypeInfo& Get(); \
    }
ENGINE_FIXED_FIELD_TYPE(bool);
ENGINE_FIXED_FIELD_TYPE(std::string);
ENGINE_FIXED_FIELD_TYPE(Vector2);
ENGINE_FIXED_FIELD_TYPE(Vector3);
ENGINE_FIXED_FIELD_TYPE(Quaternion);
ENGINE_FIXED_FIELD_TYPE(Color);
ENGINE_FIXED_FIELD_TYPE(AnimationCurve);
#undef ENGINE_FIXED_FIELD_TYPE

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct FieldType<T> {
    static const TypeInfo& Get() {
        return detail::MakeInfo<T>([](TypeInfo& t) {
            t.kind = FieldKind::Int;
            t.name = "integer";
            // unsigned 64-bit values above LLONG_MAX are not expressible; none of our fields need them
            t.intMin = static_cast<long long>(std::numeric_limits<T>::min());
            t.intMax = std::numeric_limits<T>::max() >
                               static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                           ? std::numeric_limits<long long>::max()
                           : static_cast<long long>(std::numeric_limits<T>::max());
            t.getInt = [](const void* p) { return static_cast<long long>(*static_cast<const T*>(p)); };
            t.setInt = [](void* p, long long v) { *static_cast<T*>(p) = static_cast<T>(v); };
        });
    }
};

template <std::floating_point T>
struct FieldType<T> {
    static const TypeInfo& Get() {
        return detail::MakeInfo<T>([](TypeInfo& t) {
            t.kind = FieldKind::Float;
            t.name = "number";
            t.getFloat = [](const void* p) { return static_cast<double>(*static_cast<const T*>(p)); };
            t.setFloat = [](void* p, double v) { *static_cast<T*>(p) = static_cast<T>(v); };
        });
    }
};

// Enums need a name table, declared next to the enum with ENGINE_ENUM_NAMES (Reflection.h), which
// defines EngineEnumEntries(E*) for argument-dependent lookup.
template <class E>
requires std::is_enum_v<E>
struct FieldType<E> {
    static const TypeInfo& Get() {
        return detail::MakeInfo<E>([](TypeInfo& t) {
            t.kind = FieldKind::Enum;
            t.name = ShortTypeName(typeid(E));
            t.enumEntries = EngineEnumEntries(static_cast<E*>(nullptr));
            t.getInt = [](const void* p) { return static_cast<long long>(*static_cast<const E*>(p)); };
            t.setInt = [](void* p, long long v) { *static_cast<E*>(p) = static_cast<E>(v); };
        });
    }
};

template <class T>
struct FieldType<std::vector<T>> {
    static_assert(!std::is_same_v<T, bool>,
                  "std::vector<bool> has no addressable elements; use std::vector<char>");
    static const TypeInfo& Get() {
        return detail::MakeInfo<std::vector<T>>([](TypeInfo& t) {
            const TypeInfo& e = FieldType<T>::Get();
            t.kind = FieldKind::List;
            t.name = "list of " + e.name;
            t.hasRefs = e.hasRefs;
            t.element = &e;
            t.size = [](const void* p) { return static_cast<const std::vector<T>*>(p)->size(); };
            t.resize = [](void* p, std::size_t n) { static_cast<std::vector<T>*>(p)->resize(n); };
            t.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<std::vector<T>*>(p))[i]; };
        });
    }
};

template <class T, std::size_t N>
struct FieldType<std::array<T, N>> {
    static const TypeInfo& Get() {
        return detail::MakeInfo<std::array<T, N>>([](TypeInfo& t) {
            const TypeInfo& e = FieldType<T>::Get();
            t.kind = FieldKind::List;
            t.name = "array of " + std::to_string(N) + " " + e.name;
            t.hasRefs = e.hasRefs;
            t.element = &e;
            t.fixedCount = N;
            t.size = [](const void*) { return N; };
            t.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<std::array<T, N>*>(p))[i]; };
        });
    }
};

namespace detail {
// Finds whether any field of a record holds scene references, by walking one default instance.
class RefProbe : public FieldVisitor {
public:
    bool found = false;
    void Visit(const char*, const TypeInfo& type, void*) override { found = found || type.hasRefs; }
};
}  // namespace detail

template <class T>
requires(
    HasFields<T>&& std::is_default_constructible_v<T>&& std::is_copy_assignable_v<T>) struct FieldType<T> {
    static const TypeInfo& Get() {
        return detail::MakeInfo<T>([](TypeInfo& t) {
            t.kind = FieldKind::Record;
            t.name = ShortTypeName(typeid(T));
            t.fields = [](void* p, FieldVisitor& v) { static_cast<T*>(p)->Fields(v); };
            T probe{};
            detail::RefProbe r;
            probe.Fields(r);
            t.hasRefs = r.found;
        });
    }
};

}  // namespace engine
