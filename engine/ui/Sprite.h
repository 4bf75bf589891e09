#pragma once
#include <memory>

#include "engine/math/Rect.h"
#include "engine/render/Texture2D.h"

namespace engine {

// The part of a texture an image shows (uv 0…1, bottom-left origin).
struct Sprite {
    TexturePtr texture;
    Rect uv{0, 0, 1, 1};

    static std::shared_ptr<Sprite> FromTexture(TexturePtr texture) {
        auto s = std::make_shared<Sprite>();
        s->texture = std::move(texture);
        return s;
    }

    // Makes sprites loadable by name from content/<name>.png (done when images are first used).
    static void RegisterAssetLoader();
};

}  // namespace engine
