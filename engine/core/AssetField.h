#pragma once
// Shared assets as designer fields: std::shared_ptr<T> holds an asset of the store. In files it is the
// asset's name; for types with designer fields (and curves) it may also be written inline as a value,
// which makes a fresh instance owned by that field alone.
#include <memory>

#include "engine/core/Assets.h"
#include "engine/core/FieldTypes.h"

namespace engine {

template <class T>
struct FieldType<std::shared_ptr<T>> {
    static const TypeInfo& Get() {
        return detail::MakeInfo<std::shared_ptr<T>>([](TypeInfo& t) {
            t.kind = FieldKind::Asset;
            t.name = ShortTypeName(typeid(T)) + " asset";
            t.loadAsset = [](void* p, const std::string& name, DataErrors& errors) {
                auto* sp = static_cast<std::shared_ptr<T>*>(p);
                if (name.empty()) {
                    sp->reset();
                    return true;
                }
                *sp = Assets::Load<std::remove_const_t<T>>(name, errors);
                return *sp != nullptr;
            };
            t.assetName = [](const void* p) {
                return Assets::NameOf(static_cast<const std::shared_ptr<T>*>(p)->get());
            };
            if constexpr (Reflectable<std::remove_const_t<T>> && std::is_default_constructible_v<T>) {
                t.inlineType = &FieldType<std::remove_const_t<T>>::Get;
                t.emplaceInline = [](void* p) -> void* {
                    auto fresh = std::make_shared<std::remove_const_t<T>>();
                    void* raw = fresh.get();
                    *static_cast<std::shared_ptr<T>*>(p) = std::move(fresh);
                    return raw;
                };
            }
        });
    }
};

}  // namespace engine
