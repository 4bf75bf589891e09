#pragma once
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>

#include "engine/core/AssetField.h"
#include "engine/core/FieldTypes.h"
#include "engine/core/GameObject.h"

namespace engine {

// A template file: one object tree in the scene-file format, built anew by every Instantiate. Loaded
// through the asset store by name ("templates/SportCar"); loading checks the whole file by building it
// once, off-scene, so a broken template is reported when it is loaded, not when the game first uses it.
class Template {
public:
    const std::string& name() const { return name_; }
    const std::string& file() const { return file_; }
    const nlohmann::json& root() const { return root_; }

    // The asset-store loader (registered on first use of the store for templates).
    static std::shared_ptr<Template> Load(const std::string& name, DataErrors& errors);

private:
    std::string name_;
    std::string file_;
    nlohmann::json root_;
};

// A template field whose root carries a T (GameObject for any template). Instantiate(ref) hands back
// the new root's T.
template <class T = GameObject>
struct TemplateRef {
    std::shared_ptr<const Template> asset;

    TemplateRef() = default;
    TemplateRef(std::shared_ptr<const Template> a) : asset(std::move(a)) {}  // NOLINT: a loaded template
    explicit operator bool() const { return asset != nullptr; }
    const Template* get() const { return asset.get(); }
    bool operator==(const TemplateRef&) const = default;
};

namespace detail {
bool LoadTemplateAsset(std::shared_ptr<const Template>& out, const std::string& name, DataErrors& errors);
}  // namespace detail

template <class T>
struct FieldType<TemplateRef<T>> {
    static const TypeInfo& Get() {
        return detail::MakeInfo<TemplateRef<T>>([](TypeInfo& t) {
            t.kind = FieldKind::Asset;
            t.name = "template";
            // T may be only forward-declared where the field is declared, so the root's component
            // is checked when instantiating, where T is complete.
            t.loadAsset = [](void* p, const std::string& name, DataErrors& errors) {
                return detail::LoadTemplateAsset(static_cast<TemplateRef<T>*>(p)->asset, name, errors);
            };
            t.assetName = [](const void* p) {
                return Assets::NameOf(static_cast<const TemplateRef<T>*>(p)->asset.get());
            };
        });
    }
};

}  // namespace engine
