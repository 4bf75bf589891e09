/*
 * Draws simple shapes from signed distance functions into the alpha channel of a new texture.
 * ByName reads and clamps the parameters, builds a distance function for the named shape and
 * passes it to Draw. Draw evaluates it at each texel and converts the distance to alpha through
 * Coverage.
 */
#include "engine/ui/SpriteGenerators.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {
namespace {

float Get(const std::map<std::string, float>& p, const char* key, float fallback) {
    auto it = p.find(key);
    return it == p.end() ? fallback : it->second;
}

// Fills a white texture whose alpha is the coverage of a signed distance (pixels, < 0 inside) given
// in coordinates centred on the texture. Coverage is all it holds, so one byte a texel.
std::shared_ptr<Sprite> Draw(int width, int height, const std::function<float(float, float)>& distance) {
    auto texture = std::make_shared<Texture2D>(width, height, TextureFormat::Alpha8, Color::clear());
    std::uint8_t* px = texture->mutableData();
    const float cx = width * 0.5f, cy = height * 0.5f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The half offset samples texel centres: in a texture 4 wide, column 0 lies at -1.5
            // and column 3 at 1.5, so shapes come out symmetric.
            const float a = SpriteGenerators::Coverage(distance(x + 0.5f - cx, y + 0.5f - cy));
            px[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
        }
    }
    texture->Apply();
    return Sprite::FromTexture(std::move(texture));
}

// Folds the point into one quadrant and measures from the box shrunk by r. For half sizes 10 and 5
// with r 2, the point (12, 0) gives qx 4 and qy -3, so 4 + 0 - 2 = 2 pixels outside.
float RoundedBoxDistance(float x, float y, float halfW, float halfH, float r) {
    const float qx = std::fabs(x) - (halfW - r), qy = std::fabs(y) - (halfH - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

}  // namespace

float SpriteGenerators::Coverage(float d) {
    // The edge itself gets 0.5; half a pixel inside reaches 1 and half a pixel outside reaches 0.
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

std::shared_ptr<Sprite> SpriteGenerators::ByName(const std::string& name, const std::map<std::string, float>& p) {
    // The lower bound of 4 keeps the radius at 1 or more after the margin is taken off.
    const int size = std::clamp(static_cast<int>(Get(p, "size", 128)), 4, 1024);
    const float radius = size * 0.5f - 1.0f;  // a pixel of margin keeps the smoothed edge inside
    if (name == "Disc")
        return Draw(size, size, [radius](float x, float y) { return std::sqrt(x * x + y * y) - radius; });
    if (name == "Ring") {
        const float width = std::clamp(Get(p, "thickness", 0.15f), 0.01f, 1.0f) * radius;
        // Centres the band so its outer edge falls on the radius. At size 128 the radius is 63,
        // and a thickness of 0.15 gives width 9.45 and middle 58.275.
        const float middle = radius - width * 0.5f;
        return Draw(size, size, [middle, width](float x, float y) {
            return std::fabs(std::sqrt(x * x + y * y) - middle) - width * 0.5f;
        });
    }
    if (name == "RoundedRect") {
        const float aspect = std::clamp(Get(p, "aspect", 1.0f), 0.05f, 20.0f);
        // The longer side keeps the full size: at 128, aspect 2 gives 128 by 64 and aspect 0.5
        // gives 64 by 128.
        const int w = aspect >= 1.0f ? size : std::max(4, static_cast<int>(std::lround(size * aspect)));
        const int h = aspect >= 1.0f ? std::max(4, static_cast<int>(std::lround(size / aspect))) : size;
        const float halfW = w * 0.5f - 1.0f, halfH = h * 0.5f - 1.0f;
        const float r = std::clamp(Get(p, "radius", 0.35f), 0.0f, 1.0f) * std::min(halfW, halfH);
        const float outline = std::clamp(Get(p, "outline", 0.0f), 0.0f, 1.0f) * std::min(halfW, halfH);
        return Draw(w, h, [halfW, halfH, r, outline](float x, float y) {
            const float d = RoundedBoxDistance(x, y, halfW, halfH, r);
            // Keeps only distances from -outline to 0. With an outline of 6, d = -3 stays -3,
            // while d = -10 becomes 4 and falls outside.
            return outline > 0.0f ? std::max(d, -d - outline) : d;
        });
    }
    return nullptr;
}

}  // namespace engine
