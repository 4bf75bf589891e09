/*
 * Paints into a packed array of RGB bytes, row by row from the top. Boxes, lines and text end up
 * in Blend, which clips to the picture and mixes one pixel by a coverage from 0 to 1. Line goes
 * through Polyline, which collects coverage in the cover_ buffer before it blends, and TextUp
 * renders through a second picture. WritePng hands the same bytes to the encoder, so it saves
 * whatever has been drawn up to that call.
 */
#include "tools/tuning/PlotImage.h"

#include <fmt/format.h>

// The engine's renderer keeps its PNG writer to itself; this picture has its own copy.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>

#include "engine/render/Font.h"

namespace curbside::tuning {

PlotImage::PlotImage(int width, int height, Rgb background)
    : width_(std::max(1, width)), height_(std::max(1, height)), font_(engine::Font::Default()) {
    // The cast comes first so that the product is computed in size_t and not in int.
    rgb_.resize(static_cast<std::size_t>(width_) * height_ * 3);
    for (std::size_t i = 0; i < rgb_.size(); i += 3) {
        rgb_[i] = background.r;
        rgb_[i + 1] = background.g;
        rgb_[i + 2] = background.b;
    }
}

Rgb PlotImage::Pixel(int x, int y) const {
    // Outside the picture the answer is black, the default Rgb, so callers need no bounds check.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {};
    const std::uint8_t* p = &rgb_[(static_cast<std::size_t>(y) * width_ + x) * 3];
    return {p[0], p[1], p[2]};
}

// Clipping here lets the callers pass coordinates beyond the edges. Coverage above 1 counts as 1;
// at 0.25, a channel of 200 painted with 100 becomes 175.
void PlotImage::Blend(int x, int y, Rgb c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0.0f)
        return;
    const float a = std::min(coverage, 1.0f);
    std::uint8_t* p = &rgb_[(static_cast<std::size_t>(y) * width_ + x) * 3];
    const auto mix = [a](std::uint8_t dst, std::uint8_t src) {
        return static_cast<std::uint8_t>(std::lround(dst + (src - dst) * a));
    };
    p[0] = mix(p[0], c.r);
    p[1] = mix(p[1], c.g);
    p[2] = mix(p[2], c.b);
}

void PlotImage::FillRect(float x0, float y0, float x1, float y1, Rgb c) {
    // Corners may come in either order. Edges grow outward to whole pixels: x from 2.3 to 4.1
    // fills columns 2, 3 and 4.
    const int ix0 = std::max(0, static_cast<int>(std::floor(std::min(x0, x1))));
    const int ix1 = std::min(width_, static_cast<int>(std::ceil(std::max(x0, x1))));
    const int iy0 = std::max(0, static_cast<int>(std::floor(std::min(y0, y1))));
    const int iy1 = std::min(height_, static_cast<int>(std::ceil(std::max(y0, y1))));
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) Blend(x, y, c, 1.0f);
}

namespace {
// Distance from p to the segment a-b, and how far along it the nearest point lies (pixels).
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by, float& along) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // A segment of zero length has no direction, so u stays 0 and the distance is that to point a.
    float u = len2 > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0f;
    u = std::clamp(u, 0.0f, 1.0f);
    along = u * std::sqrt(len2);
    const float cx = ax + u * dx - px, cy = ay + u * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

// Whether a point `s` pixels along a dashed line is drawn.
bool DashOn(float s, float dash) {
    // With dash 7, the first 7 pixels are drawn and the next 7 left out; with dash -4, 2 pixels
    // are drawn out of 4.
    if (dash > 0.0f)
        return std::fmod(s, 2.0f * dash) < dash;
    if (dash < 0.0f)
        return std::fmod(s, -dash) < 2.0f;
    return true;
}

}  // namespace

void PlotImage::Line(float x0, float y0, float x1, float y1, Rgb c, float thickness, float dash) {
    Polyline({x0, x1}, {y0, y1}, c, thickness, dash);
}

void PlotImage::Polyline(const std::vector<float>& xs, const std::vector<float>& ys, Rgb c, float thickness,
                         float dash) {
    const std::size_t n = std::min(xs.size(), ys.size());
    const float r = thickness * 0.5f;
    float run = 0.0f;  // length drawn so far, for the dash pattern
    // Coverage is gathered first and blended once, so joints between segments do not darken.
    cover_.assign(static_cast<std::size_t>(width_) * height_, 0.0f);
    // An inverted box: if no segment is drawn, the final loop has nothing to visit.
    int bx0 = width_, by0 = height_, bx1 = -1, by1 = -1;
    for (std::size_t i = 1; i < n; ++i) {
        const float ax = xs[i - 1], ay = ys[i - 1], bx = xs[i], by = ys[i];
        // A NaN or infinite point breaks the curve on both sides instead of reaching the integer
        // casts below, where it would be undefined behaviour.
        if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
            continue;
        const float len = std::hypot(bx - ax, by - ay);
        const int minX = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - r - 1)));
        const int maxX = std::min(width_ - 1, static_cast<int>(std::ceil(std::max(ax, bx) + r + 1)));
        const int minY = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - r - 1)));
        const int maxY = std::min(height_ - 1, static_cast<int>(std::ceil(std::max(ay, by) + r + 1)));
        for (int y = minY; y <= maxY; ++y) {
            for (int x = minX; x <= maxX; ++x) {
                float along = 0.0f;
                const float d = SegmentDistance(x + 0.5f, y + 0.5f, ax, ay, bx, by, along);
                // The edge fades over one pixel. At thickness 1.5, r is 0.75: a centre 0.5 away
                // gets 0.75, and from 1.25 on nothing is drawn.
                const float cover = std::clamp(r + 0.5f - d, 0.0f, 1.0f);
                if (cover <= 0.0f || !DashOn(run + along, dash))
                    continue;
                float& slot = cover_[static_cast<std::size_t>(y) * width_ + x];
                slot = std::max(slot, cover);
            }
        }
        bx0 = std::min(bx0, minX);
        by0 = std::min(by0, minY);
        bx1 = std::max(bx1, maxX);
        by1 = std::max(by1, maxY);
        // Added after the pixels, so run is the length up to this segment's start and the dashes
        // carry on across the joint.
        run += len;
    }
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) Blend(x, y, c, cover_[static_cast<std::size_t>(y) * width_ + x]);
}

float PlotImage::TextWidth(std::string_view utf8, float size) const {
    return font_ ? font_->LineWidth(utf8, size) : 0.0f;
}

float PlotImage::Text(float x, float y, std::string_view utf8, float size, Rgb c, Align align) {
    if (!font_)
        return 0.0f;
    const float w = TextWidth(utf8, size);
    if (align == Align::Centre)
        x -= w * 0.5f;
    else if (align == Align::Right)
        x -= w;
    const engine::Texture2D* atlas = font_->Atlas(size);
    float pen = std::round(x);
    const float base = std::round(y);
    for (std::size_t i = 0; i < utf8.size();) {
        // NextCodepoint moves i on, which is why the loop header has no increment.
        const engine::GlyphQuad& g = font_->Glyph(engine::Font::NextCodepoint(utf8, i), size);
        const int qx0 = static_cast<int>(std::floor(pen + g.x0)), qx1 = static_cast<int>(std::ceil(pen + g.x1));
        const int qy0 = static_cast<int>(std::floor(base - g.y1)), qy1 = static_cast<int>(std::ceil(base - g.y0));
        const float qw = g.x1 - g.x0, qh = g.y1 - g.y0;
        if (atlas && qw > 0.0f && qh > 0.0f) {
            const int aw = atlas->width(), ah = atlas->height();
            for (int py = qy0; py < qy1; ++py) {
                for (int px = qx0; px < qx1; ++px) {
                    // The pixel's span in the atlas; the atlas may be oversampled across.
                    const float fx0 = (px - (pen + g.x0)) / qw, fx1 = (px + 1 - (pen + g.x0)) / qw;
                    const float fy = (py + 0.5f - (base - g.y1)) / qh;  // 0 at the glyph top
                    // Glyph y grows upward while the picture's grows downward, so the top row
                    // reads v1 and the bottom row v0.
                    const float v = g.v1 + (g.v0 - g.v1) * fy;
                    const int ty = std::clamp(static_cast<int>(v * ah), 0, ah - 1);
                    // A pixel may cover several texels across, so they are averaged. Limiting the
                    // span to 0..1 keeps edge pixels from averaging in what lies beyond the
                    // glyph's quad.
                    const int tx0 = static_cast<int>(std::floor((g.u0 + (g.u1 - g.u0) * std::max(fx0, 0.0f)) * aw));
                    const int tx1 = static_cast<int>(std::ceil((g.u0 + (g.u1 - g.u0) * std::min(fx1, 1.0f)) * aw));
                    float sum = 0.0f;
                    int count = 0;
                    // Coverage is the last byte of a texel, whatever the atlas's format.
                    const auto bpp = static_cast<std::size_t>(atlas->bytesPerPixel());
                    for (int tx = std::max(tx0, 0); tx < std::min(tx1, aw); ++tx, ++count)
                        sum += atlas->data()[(static_cast<std::size_t>(ty) * aw + tx) * bpp + bpp - 1] / 255.0f;
                    if (count > 0)
                        Blend(px, py, c, sum / count);
                }
            }
        }
        // The pen keeps its fraction between glyphs; only its start was rounded.
        pen += g.advance;
    }
    return w;
}

void PlotImage::TextUp(float x, float y, std::string_view utf8, float size, Rgb c) {
    // Drawn flat on a scratch picture, then turned onto this one.
    const int w = static_cast<int>(std::ceil(TextWidth(utf8, size))) + 2;
    const int h = static_cast<int>(std::ceil(size * 1.4f));
    // White on black makes the red channel of the scratch picture the text's coverage, which the
    // loop below uses as blend strength.
    PlotImage scratch(w, h, Rgb{0, 0, 0});
    scratch.Text(1, std::round(size * 1.05f), utf8, size, Rgb{255, 255, 255});
    // Width and height swap roles: scratch rows become columns to the right, and scratch columns
    // run upward from oy.
    const int ox = static_cast<int>(std::round(x - h * 0.5f)), oy = static_cast<int>(std::round(y + w * 0.5f));
    for (int sy = 0; sy < h; ++sy)
        for (int sx = 0; sx < w; ++sx) Blend(ox + sy, oy - sx, c, scratch.Pixel(sx, sy).r / 255.0f);
}

bool PlotImage::WritePng(const std::filesystem::path& file, std::string& error) const {
    if (!stbi_write_png(file.string().c_str(), width_, height_, 3, rgb_.data(), width_ * 3)) {
        error = fmt::format("{}: cannot be written", file.string());
        return false;
    }
    return true;
}

}  // namespace curbside::tuning
