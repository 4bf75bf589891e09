#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace curbside::texgen {

// Paints the game's surface textures from seeded, tile-periodic noise: every texture wraps seamlessly,
// so a road or a field tiles it in world space without visible seams. Same name, same pixels, every run.
class TexturePainter {
public:
    static constexpr int kSize = 256;
    // RGBA8, top row first, kSize x kSize. False for a name it does not know.
    static bool Paint(const std::string& name, std::vector<std::uint8_t>& rgba);
    static std::vector<std::string> Names();
};

}  // namespace curbside::texgen
