#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/DataError.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Textures in the asset store: "textures/Asphalt" is textures/Asphalt.png under the content folder,
// else under the folder of generated content (the build paints the game's textures there). Loaded
// textures repeat, filter bilinearly between mipmaps and sample anisotropically where the GPU can.
class TextureAssets {
public:
    static TexturePtr Load(const std::string& name, DataErrors& errors);
    static void Register();
    // Where names are looked up, in order.
    static std::vector<std::filesystem::path> SearchRoots();
    static std::filesystem::path GeneratedContentRoot();
};

}  // namespace engine
