/*
 * Loads a TrueType file and rasterises its characters on demand into one atlas per whole pixel
 * size. Metrics, glyphs and atlases are all requested through BakedFor, which builds the data for
 * a size on first use and keeps it in sizes_. Callers must pass the same size for a glyph and its
 * atlas, since the uv rectangles fit that texture alone. NextCodepoint decodes UTF-8 text one
 * character at a time to feed Glyph.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {
// What the game writes: ASCII, Latin-1 (degree sign, accented names) and a few typographic marks.
struct Range {
    int first, count;
};
constexpr Range kRanges[] = {{32, 95},    {160, 96},   {0x2013, 2}, {0x2018, 2}, {0x201C, 2},
                             {0x2022, 1}, {0x2026, 1}, {0x20AC, 1}, {0x2190, 4}};
constexpr int kRangeCount = sizeof(kRanges) / sizeof(kRanges[0]);
}  // namespace

struct Font::Impl {
    // stb keeps a pointer into the file bytes, so ttf_ must stay unchanged for as long as info is
    // used.
    stbtt_fontinfo info{};
};

struct Font::Baked {
    float scale = 1;
    float ascent = 0, descent = 0, lineGap = 0;
    std::unique_ptr<Texture2D> atlas;
    std::map<std::uint32_t, GlyphQuad> glyphs;
    GlyphQuad fallback{};
};

std::shared_ptr<Font> Font::Default() {
    // Loaded once, on the first call; a failed load is kept too, so later calls return null
    // without another try.
    static std::shared_ptr<Font> font = Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return font;
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    auto f = std::make_shared<Font>();
    f->ttf_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    f->impl_ = std::make_shared<Impl>();
    if (f->ttf_.empty() ||
        !stbtt_InitFont(&f->impl_->info, f->ttf_.data(), stbtt_GetFontOffsetForIndex(f->ttf_.data(), 0)))
        return nullptr;
    return f;
}

Font::Baked& Font::BakedFor(float size) {
    const int px = std::clamp(static_cast<int>(std::lround(size)), 4, 256);
    auto it = sizes_.find(px);
    if (it != sizes_.end())
        return *it->second;

    auto b = std::make_unique<Baked>();
    // The scale maps the em to px, as STBTT_POINT_SIZE does for the packer below; with different
    // mappings the line metrics would not match the glyphs.
    b->scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(px));
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &asc, &desc, &gap);
    b->ascent = asc * b->scale;
    b->descent = desc * b->scale;
    b->lineGap = gap * b->scale;

    // Grow the atlas until every range fits.
    int edge = px <= 24 ? 256 : (px <= 48 ? 512 : (px <= 96 ? 1024 : 2048));
    std::vector<unsigned char> alpha;
    std::vector<std::vector<stbtt_packedchar>> packed(kRangeCount);
    // Each further attempt starts over with a doubled edge and a cleared bitmap; 4096 is the
    // largest edge tried.
    for (;; edge *= 2) {
        alpha.assign(static_cast<std::size_t>(edge) * edge, 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, alpha.data(), edge, edge, 0, 1, nullptr))
            break;
        // Small text is sampled twice as finely across. Quad sizes below come from the pixel
        // offsets, not from atlas texels, so this does not widen them.
        stbtt_PackSetOversampling(&pc, px < 32 ? 2 : 1, 1);
        bool ok = true;
        for (int r = 0; r < kRangeCount; ++r) {
            packed[r].assign(static_cast<std::size_t>(kRanges[r].count), stbtt_packedchar{});
            // Missing glyphs are not an error for stb; a full atlas is.
            if (!stbtt_PackFontRange(&pc, ttf_.data(), 0, STBTT_POINT_SIZE(static_cast<float>(px)),
                                     kRanges[r].first, kRanges[r].count, packed[r].data()))
                ok = false;
        }
        stbtt_PackEnd(&pc);
        if (ok || edge >= 4096)
            break;
    }

    // Coverage alone: the atlas is white throughout, so one byte a texel holds all of it.
    b->atlas = std::make_unique<Texture2D>(edge, edge, TextureFormat::Alpha8, Color(1, 1, 1, 0));
    std::uint8_t* dst = b->atlas->mutableData();
    // stb writes rows top-down; our textures keep row 0 at the bottom.
    const auto row = static_cast<std::size_t>(edge);
    for (int y = 0; y < edge; ++y)
        std::copy_n(alpha.data() + static_cast<std::size_t>(y) * row, row,
                    dst + static_cast<std::size_t>(edge - 1 - y) * row);
    b->atlas->Apply();

    const float inv = 1.0f / static_cast<float>(edge);
    for (int r = 0; r < kRangeCount; ++r) {
        for (int i = 0; i < kRanges[r].count; ++i) {
            const stbtt_packedchar& c = packed[r][static_cast<std::size_t>(i)];
            GlyphQuad q;
            q.x0 = c.xoff;
            q.x1 = c.xoff2;
            q.y0 = -c.yoff2;  // stb's y grows down from the baseline
            q.y1 = -c.yoff;
            q.u0 = c.x0 * inv;
            q.u1 = c.x1 * inv;
            // The rows were flipped above, so v is flipped too: in an atlas of edge 256, stb rows
            // 10 to 26 give v0 = 0.898 and v1 = 0.961.
            q.v0 = 1.0f - c.y1 * inv;
            q.v1 = 1.0f - c.y0 * inv;
            q.advance = c.xadvance;
            const auto cp = static_cast<std::uint32_t>(kRanges[r].first + i);
            if (cp != 32 && c.x1 == c.x0 && stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) == 0)
                continue;
            b->glyphs[cp] = q;
        }
    }
    b->fallback = b->glyphs.count('?') ? b->glyphs['?'] : GlyphQuad{};
    // Taken before the move, which leaves b null; the Baked object itself stays where it is, so
    // the reference remains valid.
    Baked& ref = *b;
    sizes_[px] = std::move(b);
    return ref;
}

float Font::Ascent(float size) {
    return BakedFor(size).ascent;
}
float Font::Descent(float size) {
    return BakedFor(size).descent;
}

float Font::LineHeight(float size) {
    Baked& b = BakedFor(size);
    // Descent is negative, so subtracting it adds its depth: 15, -4 and a gap of 0 give 19.
    return b.ascent - b.descent + b.lineGap;
}

const GlyphQuad& Font::Glyph(std::uint32_t codepoint, float size) {
    Baked& b = BakedFor(size);
    auto it = b.glyphs.find(codepoint);
    return it != b.glyphs.end() ? it->second : b.fallback;
}

const Texture2D* Font::Atlas(float size) {
    return BakedFor(size).atlas.get();
}

float Font::LineWidth(std::string_view s, float size) {
    float w = 0;
    for (std::size_t i = 0; i < s.size();) w += Glyph(NextCodepoint(s, i), size).advance;
    return w;
}

// Decodes the character at i, which must be below s.size(), and moves i on by at least one byte,
// so loops over malformed text still end. Bytes C2 B0 give (2 << 6) | 0x30 = 0xB0, the degree
// sign.
std::uint32_t Font::NextCodepoint(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    std::uint32_t cp = c;
    if (c >= 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else if (c >= 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0x80) {
        ++i;  // stray continuation byte
        return '?';
    }
    ++i;
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed: E2 followed by 'A' yields '?' and then
        // 'A'.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        ++i;
    }
    return cp;
}

}  // namespace engine
