#pragma once
#include <cstdint>

#include "engine/core/Reflection.h"

namespace curbside {

// One physics layer index (0..31), picked by the designer from the project's layer list.
struct Layer {
    std::int32_t value = 0;

    constexpr Layer() = default;
    constexpr Layer(std::int32_t layer) : value(layer) {}  // NOLINT: a layer is used as its index
    constexpr operator std::int32_t() const { return value; }
};

}  // namespace curbside

namespace engine {

// Written in data files as the bare layer index, and checked against the 32 physics layers on load.
template <>
struct FieldType<curbside::Layer> {
    static const TypeInfo& Get() {
        return detail::MakeInfo<curbside::Layer>([](TypeInfo& t) {
            t.kind = FieldKind::Int;
            t.name = "layer";
            t.intMin = 0;
            t.intMax = 31;
            t.getInt = [](const void* p) {
                return static_cast<long long>(static_cast<const curbside::Layer*>(p)->value);
            };
            t.setInt = [](void* p, long long v) {
                static_cast<curbside::Layer*>(p)->value = static_cast<std::int32_t>(v);
            };
        });
    }
};

}  // namespace engine
