#pragma once
// Designer fields and component registration.
//
// A component (or a plain settings record, a `...Config` struct) lists its designer fields once. The
// member initialiser is the default; the JSON name is the member name:
//
//     enum class GroundType { Default = 0, Asphalt = 1, Sand = 3 };
//     ENGINE_ENUM_NAMES(GroundType, Default, Asphalt, Sand)   // same namespace as the enum
//
//     struct GearboxConfig {
//         float ShiftUpRPM = 6500;                   // rpm
//         std::vector<float> Ratios = {3.5f, 2.1f};  // gear ratios, first gear first
//         ENGINE_FIELDS(ShiftUpRPM, Ratios)
//     };
//
//     class CarController : public VehicleController {
//     public:
//         GearboxConfig Gearbox;                     // nested record
//         AnimationCurve TorqueCurve = AnimationCurve::Linear(0, 100, 7000, 300);
//         GroundType Ground = GroundType::Asphalt;   // enum, written by name
//         Ref<Transform> COM;                        // "Body/COM" in JSON
//         Ref<Rigidbody> Body;                       // "Body:Rigidbody" or just "Body"
//         std::shared_ptr<GameSettings> Settings;    // asset by name: "GameSettings"
//         TemplateRef<> Trailer;                     // template by asset name: "templates/Trailer"
//         ENGINE_FIELDS_WITH_BASE(VehicleController, Gearbox, TorqueCurve, Ground, COM, Body, Settings,
//         Trailer)
//     };
//     ENGINE_REGISTER_COMPONENT(CarController)      // in CarController.cpp, at namespace scope
//
// The long form is an ordinary member function, handy when a JSON name must differ from the member:
//
//     void Fields(engine::FieldVisitor& v) { VehicleController::Fields(v); v("MaxRPM", maxRpm_); }
//
// Supported field types: bool, integers, float/double, std::string, enums with ENGINE_ENUM_NAMES,
// Vector2, Vector3, Quaternion, Color, AnimationCurve, std::vector / std::array of any field type,
// records with Fields, Ref<GameObject>, Ref<T> of a component, std::shared_ptr<T> of an asset type and
// TemplateRef<T>.
//
// Ref<T> and TemplateRef<T> may name a type that is only forward-declared where the field is declared.
// Files can set a Ref<T> when T is a registered component (or registered with ENGINE_REGISTER_REF_TYPE,
// for interfaces). Asset types (std::shared_ptr<T>) must be complete where the field is declared.
#include <span>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldTypes.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/RefField.h"
#include "engine/core/ReflectionMacros.h"

#define ENGINE_PP_FIELD_ENTRY(v, member) v(#member, member);

// Inside a class: defines `void Fields(engine::FieldVisitor&)` visiting the listed members.
#define ENGINE_FIELDS(...)                                                        \
    void Fields(::engine::FieldVisitor& engine_field_visitor) {                   \
        ENGINE_FOR_EACH(ENGINE_PP_FIELD_ENTRY, engine_field_visitor, __VA_ARGS__) \
    }

// The same, visiting the base class's fields first.
#define ENGINE_FIELDS_WITH_BASE(Base, ...)                                        \
    void Fields(::engine::FieldVisitor& engine_field_visitor) {                   \
        Base::Fields(engine_field_visitor);                                       \
        ENGINE_FOR_EACH(ENGINE_PP_FIELD_ENTRY, engine_field_visitor, __VA_ARGS__) \
    }

#define ENGINE_PP_ENUM_ENTRY(E, name) ::engine::EnumEntry{static_cast<long long>(E::name), #name},

// Next to an enum, in the enum's namespace: the names JSON uses for its values.
#define ENGINE_ENUM_NAMES(E, ...)                                                        \
    [[maybe_unused]] inline std::span<const ::engine::EnumEntry> EngineEnumEntries(E*) { \
        static const ::engine::EnumEntry entries[] = {                                   \
            ENGINE_FOR_EACH(ENGINE_PP_ENUM_ENTRY, E, __VA_ARGS__)};                      \
        return entries;                                                                  \
    }
