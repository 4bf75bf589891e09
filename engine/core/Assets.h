#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/DataError.h"
#include "engine/core/FieldTypes.h"
#include "engine/core/JsonFieldReader.h"

namespace engine {

// The named asset store: everything a designer edits is a file under the content folder, and code
// asks for it by name ("Settings", "GameSettings", "templates/SportCar"). The name is the path below
// the content folder without ".json". Each asset is loaded once and shared; a failed load is logged
// once, with file, JSON path and reason, and answered with null from then on (until Clear()).
//
// Plain classes with designer fields (settings assets) and other field types (curves) load without any
// registration: the file is the JSON of the value, an object of fields for a class. Other types (templates,
// meshes, sounds…) register a loader.
class Assets {
public:
    using ErasedLoader = std::function<std::shared_ptr<void>(const std::string& name, DataErrors& errors)>;

    template <class T>
    static std::shared_ptr<T> Load(const std::string& name) {
        DataErrors errors;
        return Load<T>(name, errors);
    }
    // As above, also handing back what went wrong.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& name, DataErrors& errors);

    // `load` returns the asset or null after adding to `errors`.
    template <class T>
    static void RegisterLoader(
        std::function<std::shared_ptr<T>(const std::string& name, DataErrors& errors)> load) {
        RegisterErased(typeid(T), [load = std::move(load)](const std::string& n, DataErrors& e) {
            return std::static_pointer_cast<void>(load(n, e));
        });
    }

    static void SetContentRoot(std::filesystem::path root);
    // $CURBSIDE_CONTENT when set, else ./content, until SetContentRoot.
    static std::filesystem::path ContentRoot();
    // content/<name>.json
    static std::filesystem::path PathOf(const std::string& name);
    // Names are relative paths of letters, digits, '_', '-', '.', ' ' and '/'; no "..", no leading '/'.
    static bool IsValidName(const std::string& name);
    // The name an asset was loaded under, or "" for one that did not come from the store.
    static std::string NameOf(const void* asset);
    // Forgets every asset and every remembered failure (tests; a content reload).
    static void Clear();

    // Reads and parses a content file, refusing nesting deeper than the loaders handle.
    static bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, DataErrors& errors);

private:
    template <class T>
    static std::shared_ptr<void> LoadFields(const std::string& name, DataErrors& errors);

    static void RegisterErased(std::type_index type, ErasedLoader load);
    // Looks up or loads; `fallback` is used when no loader is registered for the type.
    static std::shared_ptr<void> LoadErased(const std::string& name, std::type_index type,
                                            const std::string& typeName, const ErasedLoader* fallback,
                                            DataErrors& errors);
    // For loaders that fill an asset in place: publishes it before its fields are read, so assets that
    // refer to each other in a circle resolve to the same instances.
    static void Publish(const std::string& name, std::type_index type, std::shared_ptr<void> asset);
    static void ReadInto(const std::string& name, void* instance, const TypeInfo& type, DataErrors& errors);
};

template <class T>
std::shared_ptr<void> Assets::LoadFields(const std::string& name, DataErrors& errors) {
    auto asset = std::make_shared<T>();
    Publish(name, typeid(T), asset);
    ReadInto(name, asset.get(), FieldType<T>::Get(), errors);
    return asset;
}

template <class T>
std::shared_ptr<T> Assets::Load(const std::string& name, DataErrors& errors) {
    ErasedLoader fallback;
    if constexpr (Reflectable<T> && std::is_default_constructible_v<T>)
        fallback = [](const std::string& n, DataErrors& e) { return LoadFields<T>(n, e); };
    return std::static_pointer_cast<T>(
        LoadErased(name, typeid(T), ShortTypeName(typeid(T)), fallback ? &fallback : nullptr, errors));
}

}  // namespace engine
