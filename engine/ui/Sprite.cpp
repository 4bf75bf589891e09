#include "engine/ui/Sprite.h"

#include <filesystem>

#include "engine/core/Assets.h"

namespace engine {
namespace {

// Designer files name sprites like any asset: "sprites/SteeringWheel" is
// content/sprites/SteeringWheel.png.
std::shared_ptr<Sprite> LoadSprite(const std::string& name, DataErrors& errors) {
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
    static const bool once = (Assets::RegisterLoader<Sprite>(&LoadSprite), true);
    (void)once;
}

}  // namespace engine
