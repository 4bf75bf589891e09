/*
 * Loads sprites by asset name, either by drawing a shape described in a JSON file or by reading a
 * PNG. LoadSprite picks the source and GenerateSprite checks the JSON before calling the
 * generators. Failures detected here add an entry to the error list and return null.
 */
#include "engine/ui/Sprite.h"

#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/ui/SpriteGenerators.h"

namespace engine {
namespace {

// A sprite file {"generator": "Ring", "params": {"thickness": 0.2}} names a shape drawn at load time.
std::shared_ptr<Sprite> GenerateSprite(const std::filesystem::path& file, DataErrors& errors) {
    nlohmann::json j;
    if (!Assets::ReadJsonFile(file, j, errors))
        return nullptr;
    // The order matters: the type is checked before the key is looked up, and the string check
    // keeps the get further down from throwing.
    if (!j.is_object() || !j.contains("generator") || !j["generator"].is_string()) {
        errors.Add(DataError{file.string(), "/generator", "a sprite file names its generator"});
        return nullptr;
    }
    std::map<std::string, float> params;
    // Parameters are optional; those left out take the generator's defaults.
    if (j.contains("params")) {
        if (!j["params"].is_object()) {
            errors.Add(DataError{file.string(), "/params", "expected an object of numbers"});
            return nullptr;
        }
        for (auto& [k, v] : j["params"].items()) {
            // One value that is not a number rejects the whole sprite.
            if (!v.is_number()) {
                errors.Add(DataError{file.string(), "/params/" + k, "expected a number"});
                return nullptr;
            }
            params[k] = v.get<float>();
        }
    }
    const std::string generator = j["generator"].get<std::string>();
    auto sprite = SpriteGenerators::ByName(generator, params);
    if (!sprite)
        errors.Add(DataError{file.string(), "/generator", "unknown sprite generator \"" + generator + "\""});
    return sprite;
}

// Designer files name sprites like any asset: "sprites/SteeringWheel" is
// content/sprites/SteeringWheel.png, or content/sprites/SteeringWheel.json when the shape is drawn
// at load time.
std::shared_ptr<Sprite> LoadSprite(const std::string& name, DataErrors& errors) {
    std::error_code ec;
    // A shape file wins over a PNG of the same name. The error-code overload makes a missing file
    // plain false instead of an exception.
    if (auto shape = Assets::PathOf(name); std::filesystem::is_regular_file(shape, ec))
        return GenerateSprite(shape, errors);
    std::filesystem::path file = Assets::ContentRoot() / (name + ".png");
    std::string why;
    TexturePtr texture = Texture2D::Load(file.string(), &why);
    if (!texture) {
        errors.Add(file.string(), why.empty() ? "cannot read the image" : why);
        return nullptr;
    }
    return Sprite::FromTexture(std::move(texture));
}

}  // namespace

void Sprite::RegisterAssetLoader() {
    // The static's initializer runs once, so repeated calls register the loader a single time.
    static const bool once = (Assets::RegisterLoader<Sprite>(&LoadSprite), true);
    (void)once;
}

}  // namespace engine
