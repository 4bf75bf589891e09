#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture2D.h"

namespace engine {

// One glyph placed on the baseline of a pen at x = 0: quad corners relative to the pen in pixels (y up)
// and its uv rectangle in the atlas.
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
    float advance;
};

// A TrueType font rasterised on the CPU (stb_truetype) into one atlas per pixel size. Works without a
// GPU, so headless runs measure text exactly as the game draws it.
class Font {
public:
    // DejaVu Sans from the system fonts; null when the file is missing.
    static std::shared_ptr<Font> Default();
    static std::shared_ptr<Font> Load(const std::string& path);

    // Sizes are the em height in pixels, rounded and clamped to 4..256.
    float Ascent(float size);
    float Descent(float size);  ///< negative: below the baseline
    float LineHeight(float size);
    // Width of one line (no line breaks) in pixels.
    float LineWidth(std::string_view utf8, float size);
    // Glyph for a code point; characters the font lacks come back as '?'.
    const GlyphQuad& Glyph(std::uint32_t codepoint, float size);
    // The atlas holding the glyphs of that size: an Alpha8 texture, white with the coverage in alpha.
    const Texture2D* Atlas(float size);

    static std::uint32_t NextCodepoint(std::string_view s, std::size_t& i);

private:
    struct Baked;
    Baked& BakedFor(float size);
    std::vector<unsigned char> ttf_;
    std::map<int, std::unique_ptr<Baked>> sizes_;
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace engine
