/*
 * Paints a texture by calling one colour function per pixel, picked by name from a table. The
 * colour functions mix per-pixel grain, smooth fractal noise and distances to jittered points, all
 * drawn from an integer hash of a position and a fixed seed, so no state passes between pixels or
 * runs. The lattices behind the noise reduce positions modulo their cell count, which lets noise
 * sampled over the whole 0..1 range meet itself at the tile's edge. Colours stay unclamped floats
 * until they are turned into bytes.
 */
#include "tools/texgen/TexturePainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace curbside::texgen {

namespace {

constexpr int N = TexturePainter::kSize;

struct Rgb {
    float r, g, b;
};
Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
// t is not clamped here: 0 gives a, 1 gives b, and a value outside that range extrapolates.
Rgb Mix(Rgb a, Rgb b, float t) { return a * (1 - t) + b * t; }

// Unsigned overflow wraps by definition, so the result is the same everywhere. The shifts fold
// high bits into the low ones, the part Rand keeps.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Keeps 24 bits, as many as a float holds exactly, and divides by their maximum, so both 0 and 1
// can occur.
float Rand(std::uint32_t x, std::uint32_t y, std::uint32_t seed) { return (Hash(x, y, seed) & 0xffffff) / 16777215.0f; }

// Value noise on a lattice of `cells` per side that wraps at the texture's edge.
float Noise(float u, float v, int cells, std::uint32_t seed) {
    const float x = u * cells, y = v * cells;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int i, int j) {
        // The second modulo brings negative indices into range: with 4 cells, -1 becomes 3 and 4
        // becomes 0.
        return Rand(static_cast<std::uint32_t>(((i % cells) + cells) % cells),
                    static_cast<std::uint32_t>(((j % cells) + cells) % cells), seed);
    };
    // This easing has zero slope at 0 and 1, so no creases show along the lattice lines.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}
// Octaves from `cells` upward, 0..1.
float Fbm(float u, float v, int cells, int octaves, std::uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Doubling keeps the cell count whole, so each octave wraps too: 4 cells over 4 octaves
        // give 4, 8, 16 and 32. The seed changes so that octaves do not repeat one pattern.
        sum += Noise(u, v, cells << o, seed + static_cast<std::uint32_t>(o) * 101u) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    // Four octaves weigh 0.9375 together; dividing by that restores the full range. At least one
    // octave is needed, or this is 0/0.
    return sum / norm;
}
// Distance to the nearest of a jittered grid of points (cells per side, wrapping), in cell units.
float Cells(float u, float v, int cells, std::uint32_t seed, float* id = nullptr) {
    const float x = u * cells, y = v * cells;
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    // Larger than any real result: the point in the sample's own cell is at most about 1.41 away,
    // so `id` is always set too.
    float best = 9;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const int gx = cx + i, gy = cy + j;
            const auto wx = static_cast<std::uint32_t>(((gx % cells) + cells) % cells),
                       wy = static_cast<std::uint32_t>(((gy % cells) + cells) % cells);
            // The jitter comes from the wrapped cell but the position from the unwrapped one, so a
            // neighbour across the edge lies next to the sample and not at the far side of the
            // tile.
            const float px = gx + Rand(wx, wy, seed), py = gy + Rand(wx, wy, seed + 7);
            const float d = std::hypot(px - x, py - y);
            if (d < best) {
                best = d;
                if (id)
                    *id = Rand(wx, wy, seed + 13);
            }
        }
    return best;
}

using PaintFn = std::function<Rgb(float u, float v, int x, int y)>;

Rgb Asphalt(float u, float v, int x, int y) {
    const float base = 0.30f + 0.10f * (Fbm(u, v, 4, 4, 11) - 0.5f);
    // Aggregate: bright and dark stones a pixel or two across.
    const float grain = Rand(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 3);
    float k = base + (grain - 0.5f) * 0.16f;
    float id = 0;
    // A stone's id shifts its brightness from -0.088 to +0.132, with 0.4 as the neutral point.
    const float stone = Cells(u, v, 48, 5, &id);
    if (stone < 0.35f)
        k += 0.22f * (id - 0.4f);
    // Wear: smoother, lighter patches where tyres run, and darker oil-soaked spots.
    const float wear = Fbm(u, v, 2, 3, 21);
    // Starting from zero at the threshold avoids a hard outline: wear of 0.65 adds only 0.035.
    k += std::max(0.0f, wear - 0.55f) * 0.35f;
    const float oil = Fbm(u, v, 3, 3, 31);
    k -= std::max(0.0f, oil - 0.68f) * 0.6f;
    // Hairline cracks along noise ridges.
    const float crack = std::fabs(Fbm(u, v, 3, 4, 41) - 0.5f);
    if (crack < 0.0035f && Fbm(u, v, 2, 2, 43) > 0.55f)
        k *= 0.75f;
    return Rgb{k, k, k * 1.04f};
}

Rgb Grass(float u, float v, int x, int y) {
    const float patch = Fbm(u, v, 4, 4, 51);
    // Dividing y by 3 gives three rows the same value, so blades are one pixel wide and three
    // tall.
    const float blade = Rand(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y / 3), 53);
    const Rgb lush{0.22f, 0.42f, 0.12f}, dry{0.42f, 0.45f, 0.20f};
    // All lush up to a patch value of 0.35, half and half at 0.6, all dry from 0.85.
    Rgb c = Mix(lush, dry, std::clamp((patch - 0.35f) * 2.0f, 0.0f, 1.0f));
    return c * (0.78f + 0.4f * blade);
}

Rgb Dirt(float u, float v, int x, int y) {
    const float n = Fbm(u, v, 4, 5, 61);
    const float g = Rand(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 63);
    const Rgb a{0.36f, 0.27f, 0.17f}, b{0.48f, 0.38f, 0.26f};
    Rgb c = Mix(a, b, n) * (0.88f + 0.22f * g);
    if (Cells(u, v, 40, 65) < 0.15f)
        c = c * 1.25f;  // pebbles
    return c;
}

Rgb Gravel(float u, float v, int x, int y) {
    float id = 0;
    const float d = Cells(u, v, 48, 71, &id);
    const float g = Rand(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 73);
    // Falls from 1 at the stone's centre to 0 at 0.625 of a cell.
    const float stone = std::clamp(1.0f - d * 1.6f, 0.0f, 1.0f);
    const float k = 0.30f + 0.38f * stone * (0.6f + 0.5f * id) + 0.06f * g;
    return Rgb{k * 1.02f, k * 0.98f, k * 0.92f};
}

Rgb Sand(float u, float v, int x, int y) {
    // Twelve whole waves fit in v, so the ripples join at the edge; the noise bends them by up to
    // 0.96 of a wave.
    const float ripple = 0.5f + 0.5f * std::sin((v + 0.08f * Fbm(u, v, 2, 3, 81)) * 6.2831853f * 12.0f);
    const float g = Rand(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 83);
    const float k = 0.86f + 0.07f * ripple + 0.10f * (g - 0.5f) + 0.08f * (Fbm(u, v, 4, 3, 85) - 0.5f);
    return Rgb{0.86f, 0.75f, 0.53f} * k;
}

// Joints are drawn on the left and top edges only, since the next tile closes the other two sides.
Rgb Concrete(float u, float v, int x, int y) {
    const float g = Rand(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 91);
    float k = 0.70f + 0.12f * (Fbm(u, v, 4, 5, 93) - 0.5f) + 0.06f * (g - 0.5f);
    // Slab joints along the tile's edges, and a few pores.
    if (x < 2 || y < 2)
        k *= 0.62f;
    if (Cells(u, v, 80, 95) < 0.08f)
        k *= 0.8f;
    return Rgb{k, k * 0.99f, k * 0.96f};
}

Rgb Kerb(float u, float v, int x, int y) {
    (void)v;
    (void)x;
    // Four bands along u, an even number, so red still meets white where the tile repeats.
    const bool red = static_cast<int>(u * 4) % 2 == 0;
    const float g = Rand(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 101);
    const float wear = 0.9f + 0.1f * Fbm(u, v, 4, 3, 103) + 0.05f * g;
    return (red ? Rgb{0.78f, 0.10f, 0.08f} : Rgb{0.92f, 0.92f, 0.90f}) * wear;
}

Rgb CrateWood(float u, float v, int x, int y) {
    (void)x;
    // Four planks across, grain running along them, dark gaps between.
    const float pu = u * 4;
    const int plank = static_cast<int>(pu);
    const float inPlank = pu - plank;
    // The plank number moves both the sampling position and the seed, so each plank has its own
    // grain.
    const float grain = Fbm(u * 0.25f + plank * 0.37f, v, 2, 4, 111 + static_cast<std::uint32_t>(plank));
    const float rings = 0.5f + 0.5f * std::sin((inPlank * 3 + grain * 8) * 6.2831853f);
    Rgb c = Mix(Rgb{0.55f, 0.38f, 0.20f}, Rgb{0.72f, 0.54f, 0.32f}, rings * 0.6f + 0.4f * grain);
    c = c * (0.9f + 0.2f * Rand(static_cast<std::uint32_t>(plank), 0, 113));
    if (inPlank < 0.03f || inPlank > 0.97f)
        c = c * 0.35f;
    if (y < 6 || y > N - 7)
        c = c * 0.55f;  // the battens at the crate's edges
    return c;
}

Rgb Checker(float u, float v, int x, int y) {
    (void)x;
    (void)y;
    // The parity of column plus row alternates the 8 by 8 squares, each 32 pixels wide.
    const bool white = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 0;
    return white ? Rgb{0.92f, 0.92f, 0.92f} : Rgb{0.06f, 0.06f, 0.06f};
}

Rgb Tyre(float u, float v, int x, int y) {
    // u runs around the tyre, v across the tread: blocks and a centre groove.
    const float g = Rand(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 121);
    float k = 0.10f + 0.03f * g;
    // 32 blocks go round; beyond the centre they are shifted by half a block, which staggers the
    // two sides.
    const float block = std::fmod(u * 32 + (v > 0.5f ? 0.5f : 0.0f), 1.0f);
    if (block < 0.18f || std::fabs(v - 0.5f) < 0.04f || std::fabs(v - 0.2f) < 0.02f || std::fabs(v - 0.8f) < 0.02f)
        k *= 0.45f;
    return Rgb{k, k, k};
}

// Scaling u by 0.02 crosses only 1.28 of the 64 noise cells while v crosses them all, which draws
// the noise out into streaks.
Rgb Rim(float u, float v, int x, int y) {
    (void)x;
    (void)y;
    // Brushed metal: fine streaks along u.
    const float k = 0.78f + 0.12f * (Noise(u * 0.02f, v, 64, 131) - 0.5f) + 0.06f * (Fbm(u, v, 8, 3, 133) - 0.5f);
    return Rgb{k, k, k * 1.02f};
}

Rgb ConeRubber(float u, float v, int x, int y) {
    const float g = Rand(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 141);
    const float k = 0.92f + 0.08f * g + 0.06f * (Fbm(u, v, 4, 3, 143) - 0.5f);
    return Rgb{k, k, k};
}

// Sampling v at a quarter of its rate makes the furrows four times as long as they are wide.
Rgb Bark(float u, float v, int x, int y) {
    (void)y;
    const float furrow = Fbm(u, v * 0.25f, 8, 4, 151);
    const float g = Rand(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 153);
    const float k = 0.55f + 0.5f * (furrow - 0.5f) + 0.08f * g;
    return Rgb{0.40f, 0.29f, 0.19f} * (k * 1.4f);
}

Rgb Leaves(float u, float v, int x, int y) {
    float id = 0;
    const float d = Cells(u, v, 28, 161, &id);
    const float g = Rand(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 163);
    const float k = 0.55f + 0.45f * std::clamp(1.0f - d, 0.0f, 1.0f) * (0.5f + id) + 0.08f * g;
    return Mix(Rgb{0.16f, 0.34f, 0.10f}, Rgb{0.30f, 0.48f, 0.14f}, id) * k;
}

// One step of a tile in u or v moves the pattern by four bands, an even number, so the colours
// line up across the edge.
Rgb Barrier(float u, float v, int x, int y) {
    // Diagonal red and white chevrons.
    const bool red = static_cast<int>(std::floor((u + v) * 4)) % 2 == 0;
    const float g = Rand(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 171);
    const float wear = 0.88f + 0.1f * Fbm(u, v, 4, 3, 173) + 0.04f * g;
    return (red ? Rgb{0.80f, 0.12f, 0.09f} : Rgb{0.93f, 0.93f, 0.90f}) * wear;
}

Rgb Grille(float u, float v, int x, int y) {
    // Dark horizontal slats with lit top edges inside a bright surround.
    const float g = Rand(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 181);
    if (u < 0.05f || u > 0.95f || v < 0.08f || v > 0.92f)
        return Rgb{0.62f, 0.63f, 0.65f} * (0.95f + 0.05f * g);
    // Six slats down the texture: the first 45 % of each is the dark gap, then brightness climbs
    // from 0.8 to 1.13.
    const float slat = std::fmod(v * 6.0f, 1.0f);
    if (slat < 0.45f)
        return Rgb{0.02f, 0.02f, 0.025f};
    return Rgb{0.10f, 0.10f, 0.11f} * (0.8f + 0.6f * (slat - 0.45f)) * (0.95f + 0.05f * g);
}

// Built once, on first use. The map is sorted by name, which also sets the order Names returns.
const std::map<std::string, PaintFn>& Painters() {
    static const std::map<std::string, PaintFn> m{
        {"Asphalt", Asphalt}, {"Grass", Grass},       {"Dirt", Dirt},       {"Gravel", Gravel},
        {"Sand", Sand},       {"Concrete", Concrete}, {"Kerb", Kerb},       {"CrateWood", CrateWood},
        {"Checker", Checker}, {"Tyre", Tyre},         {"Rim", Rim},         {"ConeRubber", ConeRubber},
        {"Bark", Bark},       {"Leaves", Leaves},     {"Barrier", Barrier}, {"Grille", Grille},
    };
    return m;
}

std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

bool TexturePainter::Paint(const std::string& name, std::vector<std::uint8_t>& rgba) {
    auto it = Painters().find(name);
    if (it == Painters().end())
        return false;
    // Filling with 255 makes alpha opaque, as the loop writes only the three colour bytes. An
    // unknown name returns earlier and leaves the buffer as it was.
    rgba.assign(static_cast<std::size_t>(N) * N * 4, 255);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // Sampling at pixel centres keeps u and v below 1, so a cast such as u * 4 never
            // yields a fifth band.
            const Rgb c = it->second((x + 0.5f) / N, (y + 0.5f) / N, x, y);
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * N + x) * 4];
            p[0] = ToByte(c.r);
            p[1] = ToByte(c.g);
            p[2] = ToByte(c.b);
        }
    return true;
}

std::vector<std::string> TexturePainter::Names() {
    std::vector<std::string> out;
    for (const auto& [name, fn] : Painters()) out.push_back(name);
    return out;
}

}  // namespace curbside::texgen
