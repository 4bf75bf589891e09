/*
 * Turns scene files into builder functions for SceneManager and builds their objects. AddToBuild
 * registers such a function under each name, while Install adds a resolver for names outside that
 * list. Neither reads the JSON; that happens in Build, when the returned function runs, so a
 * broken file shows up at load time.
 */
#include "engine/core/SceneLoader.h"

#include <fmt/format.h>

#include "engine/core/ActivationBatch.h"
#include "engine/core/Assets.h"
#include "engine/core/JsonFieldReader.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectBuilder.h"
#include "engine/core/Scene.h"

namespace engine {

bool SceneLoader::Build(const std::string& name, Scene& scene, DataErrors& errors) {
    std::string assetName = "scenes/" + name;
    if (!Assets::IsValidName(assetName)) {
        errors.Add(DataError{name, "", "not a valid scene name"});
        return false;
    }
    std::string file = Assets::PathOf(assetName).string();
    // Errors of this file are gathered apart, so entries the caller already had in errors do not
    // make this build fail.
    DataErrors mine(file);
    nlohmann::json doc;
    if (Assets::ReadJsonFile(file, doc, mine)) {
        if (!doc.is_object()) {
            mine.Add("", fmt::format("a scene file is an object with \"objects\", got {}",
                                     JsonFieldReader::Describe(doc)));
        } else {
            // An unknown key does not end the check: the objects are still built so that their
            // problems are reported as well, and DestroyBuilt removes them afterwards.
            for (auto& [key, v] : doc.items())
                if (key != "objects")
                    mine.Add(JsonPathJoin("", key), "unknown key (expected \"objects\")");
            auto objects = doc.find("objects");
            if (objects == doc.end() || !objects->is_array()) {
                mine.Add("/objects", "a scene needs an array \"objects\"");
            } else {
                ActivationBatch batch;
                ObjectBuilder builder(file, mine);
                for (std::size_t i = 0; i < objects->size(); ++i)
                    builder.Build((*objects)[i], JsonPathJoin("/objects", i), &scene, nullptr);
                // Runs after the loop, when objects later in the array have been built too.
                builder.ResolveReferences();
                if (!mine.empty())
                    builder.DestroyBuilt();
            }
        }
    }
    errors.Append(mine);
    return mine.empty();
}

SceneBuilder SceneLoader::BuilderFor(std::string name) {
    return [name = std::move(name)](Scene& scene) {
        DataErrors errors;
        if (Build(name, scene, errors))
            return true;
        Log::Error("Cannot load scene \"{}\":\n{}", name, errors.ToString());
        return false;
    };
}

void SceneLoader::AddToBuild(const std::vector<std::string>& names) {
    for (const auto& n : names) SceneManager::AddToBuild(n, BuilderFor(n));
}

void SceneLoader::Install() {
    SceneManager::SetBuilderResolver([](std::string_view name) -> SceneBuilder {
        std::string n(name);
        if (!Assets::IsValidName("scenes/" + n))
            return nullptr;
        std::error_code ec;
        // The overload taking ec reports a failure as false instead of throwing. The empty builder
        // returned then tells SceneManager that the name is unknown.
        if (!std::filesystem::is_regular_file(Assets::PathOf("scenes/" + n), ec))
            return nullptr;
        return BuilderFor(n);
    });
}

}  // namespace engine
