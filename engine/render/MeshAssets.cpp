/*
 * Turns an asset name into a generated mesh. An optional JSON file chooses the generator and its
 * parameters; without one, the last part of the name is the generator. Parameters are checked one
 * by one, then car shapes as a whole, before any geometry is built, and the first problem ends the
 * load with a null mesh.
 */
#include "engine/render/MeshAssets.h"

#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/render/MeshGenerators.h"

namespace engine {

MeshPtr MeshAssets::Load(const std::string& name, DataErrors& errors) {
    // Without a slash, find_last_of returns npos, and npos + 1 wraps to 0, so the whole name is
    // kept.
    const std::string leaf = name.substr(name.find_last_of('/') + 1);
    std::string generator = leaf;
    std::map<std::string, float> params;
    const auto file = Assets::PathOf(name);
    if (std::filesystem::exists(file)) {
        nlohmann::json j;
        if (!Assets::ReadJsonFile(file, j, errors))
            return nullptr;
        if (!j.is_object() || !j.contains("generator") || !j["generator"].is_string()) {
            errors.Add(DataError{file.string(), "/generator", "a mesh file names its generator"});
            return nullptr;
        }
        generator = j["generator"].get<std::string>();
        if (j.contains("params")) {
            if (!j["params"].is_object()) {
                errors.Add(DataError{file.string(), "/params", "expected an object of numbers"});
                return nullptr;
            }
            for (auto& [k, v] : j["params"].items()) {
                if (!v.is_number()) {
                    errors.Add(DataError{file.string(), "/params/" + k, "expected a number"});
                    return nullptr;
                }
                // Checked as a double, before the value is narrowed to float for the generator.
                if (std::string why; !MeshGenerators::CheckParameter(k, v.get<double>(), why)) {
                    errors.Add(DataError{file.string(), "/params/" + k, why});
                    return nullptr;
                }
                params[k] = v.get<float>();
            }
        }
    }
    // Runs without a file too; the empty map then means the default shape is checked.
    if (std::string why; (generator == "CarBody" || generator == "CarPanel") &&
                         !MeshGenerators::CheckCarShape(params, why)) {
        errors.Add(DataError{file.string(), "/params", why});
        return nullptr;
    }
    MeshPtr m = MeshGenerators::ByName(generator, params);
    if (!m)
        errors.Add(DataError{file.string(), "/generator", "unknown mesh generator \"" + generator + "\""});
    return m;
}

void MeshAssets::Register() {
    Assets::RegisterLoader<Mesh>(&MeshAssets::Load);
}

namespace {
// Initialising this constant runs Register during static initialisation, before anything asks for
// a mesh by hand.
[[maybe_unused]] const bool kRegistered = (MeshAssets::Register(), true);
}

}  // namespace engine
