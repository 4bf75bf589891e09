#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <typeindex>

namespace engine {

class FieldVisitor;
class Object;
class DataErrors;

// What a designer field holds, as far as reading, writing and copying it is concerned.
enum class FieldKind : unsigned char {
    Bool,
    Int,  // any integer type; range in intMin…intMax
    Float,
    String,
    Enum,  // written by name
    Vector2,
    Vector3,
    Quaternion,  // Euler degrees [x, y, z] or {x, y, z, w}
    Color,
    Curve,         // AnimationCurve
    List,          // std::vector (resizable) or std::array (fixedCount elements)
    Record,        // a plain struct with its own Fields
    ObjectRef,     // Ref<GameObject>: a path inside the same file
    ComponentRef,  // Ref<T> for a component type: "path" or "path:Type"
    Asset,         // shared asset by name (std::shared_ptr<T>, TemplateRef<T>)
};

struct EnumEntry {
    long long value;
    const char* name;
};

// Type-erased description of one field type. Built once per C++ type (see FieldTypes.h); all pointers
// below point at an instance of that type.
struct TypeInfo {
    FieldKind kind = FieldKind::Int;
    std::string name;      // for messages: "float", "list of Vector3", "EngineConfig"
    bool hasRefs = false;  // holds scene references somewhere inside, so copies must remap them

    void (*assign)(void* dst, const void* src) = nullptr;  // plain copy

    // Int / Float / Enum
    long long intMin = 0, intMax = 0;
    long long (*getInt)(const void*) = nullptr;
    void (*setInt)(void*, long long) = nullptr;
    double (*getFloat)(const void*) = nullptr;
    void (*setFloat)(void*, double) = nullptr;
    std::span<const EnumEntry> enumEntries;

    // List
    const TypeInfo* element = nullptr;
    std::size_t fixedCount = 0;  // > 0 for std::array
    std::size_t (*size)(const void*) = nullptr;
    void (*resize)(void*, std::size_t) = nullptr;
    void* (*at)(void*, std::size_t) = nullptr;

    // Record
    void (*fields)(void*, FieldVisitor&) = nullptr;

    // ObjectRef / ComponentRef. setRef returns false when the object is not of the target type.
    Object* (*getRef)(const void*) = nullptr;
    bool (*setRef)(void*, Object*) = nullptr;
    std::string (*refTypeName)() = nullptr;  // "" when the target type is not registered

    // Asset: load by name (false with a reason), or an inline value when the asset type has fields
    // (emplaceInline makes a fresh shared instance and returns it for reading; null when not allowed).
    bool (*loadAsset)(void*, const std::string& name, DataErrors& errors) = nullptr;
    std::string (*assetName)(const void*) = nullptr;  // name the held asset was loaded under, or ""
    void* (*emplaceInline)(void*) = nullptr;
    const TypeInfo& (*inlineType)() = nullptr;  // a function: an asset type may hold itself
};

}  // namespace engine
