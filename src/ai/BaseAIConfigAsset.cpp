/*
 * Loads AI settings files for the asset store. Load checks the name, parses the JSON and picks the
 * class from "type"; Read then fills that class through its reflected fields. Problems gather in a
 * list local to the call, and a single one discards the asset.
 */
#include "src/ai/BaseAIConfigAsset.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/JsonFieldReader.h"
#include "src/ai/DriftAIConfigAsset.h"
#include "src/ai/PursuitAIConfigAsset.h"
#include "src/ai/RaceAIConfigAsset.h"

namespace curbside {

namespace {
// Runs during static initialisation; the comma expression gives the call a value to initialise the
// constant with.
[[maybe_unused]] const bool g_loaderAtStart = (BaseAIConfigAsset::RegisterLoader(), true);

template <class T>
std::shared_ptr<BaseAIConfigAsset> Read(const nlohmann::json& json, engine::DataErrors& errors) {
    auto asset = std::make_shared<T>();
    engine::JsonFieldReader reader(errors, nullptr);
    reader.ReadFields(json, asset.get(), engine::FieldType<T>::Get().fields, "", {"type"});
    return asset;
}
}  // namespace

void BaseAIConfigAsset::RegisterLoader() {
    // A function-local static is initialised once, so repeated calls do not register the loader
    // again.
    static const bool registered = [] {
        engine::Assets::RegisterLoader<BaseAIConfigAsset>(&BaseAIConfigAsset::Load);
        return true;
    }();
    (void)registered;
}

std::shared_ptr<BaseAIConfigAsset> BaseAIConfigAsset::Load(const std::string& name, engine::DataErrors& errors) {
    const std::string file = engine::Assets::PathOf(name).string();
    engine::DataErrors mine(file);
    nlohmann::json json;
    std::shared_ptr<BaseAIConfigAsset> asset;
    if (!engine::Assets::IsValidName(name)) {
        mine.Add("", fmt::format("\"{}\" is not an asset name", name));
    } else if (engine::Assets::ReadJsonFile(engine::Assets::PathOf(name), json, mine)) {
        if (!json.is_object()) {
            mine.Add("", "an AI settings file is a JSON object");
        } else {
            // The default is a json value rather than a string, so a "type" of 5 reaches the
            // unknown-type error below instead of throwing on conversion.
            const nlohmann::json type = json.value("type", nlohmann::json("BaseAIConfigAsset"));
            if (type == "BaseAIConfigAsset")
                asset = Read<BaseAIConfigAsset>(json, mine);
            else if (type == "RaceAIConfigAsset")
                asset = Read<RaceAIConfigAsset>(json, mine);
            else if (type == "DriftAIConfigAsset")
                asset = Read<DriftAIConfigAsset>(json, mine);
            else if (type == "PursuitAIConfigAsset")
                asset = Read<PursuitAIConfigAsset>(json, mine);
            else
                mine.Add("/type", fmt::format("unknown AI settings type {} (known: BaseAIConfigAsset, "
                                              "RaceAIConfigAsset, DriftAIConfigAsset, PursuitAIConfigAsset)",
                                              type.dump()));
        }
    }
    errors.Append(mine);
    // Tests the local list, so problems already in the caller's errors do not reject this file,
    // while a partly read asset is never handed out.
    return mine.empty() ? asset : nullptr;
}

}  // namespace curbside
