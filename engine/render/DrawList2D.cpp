/*
 * Turns rectangles, quads, pie slices and text into one growing vertex array plus a list of
 * commands, each holding a texture, a clip and a run of vertices. Shapes go through Begin, which
 * opens or reuses a command, then append triangles and raise its vertex count; text opens its own
 * command and takes its quads from the default Font. Vertices are appended for the last command
 * alone, so runs stay contiguous and in submission order. The clip is read when a command is
 * opened, so it must be pushed before the drawing it cuts.
 */
#include "engine/render/DrawList2D.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/render/Font.h"

namespace engine {

namespace {
Vector2 UvAt(const Rect& uv, float fx, float fy) {
    return {uv.x + uv.width * fx, uv.y + uv.height * fy};
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Splits text into lines: at '\n', and with a wrap width also before a word that would overflow.
std::vector<std::string_view> Lines(Font& font, std::string_view s, float size, float wrapWidth) {
    // The lines are views into s, so the caller's string must outlive them.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // The <= lets a text ending in '\n' yield a last empty line: "a\n" has size 2, start becomes 2
    // and the loop runs once more.
    while (start <= s.size()) {
        std::size_t nl = s.find('\n', start);
        std::string_view line =
            s.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (wrapWidth > 0) {
            while (font.LineWidth(line, size) > wrapWidth) {
                // Break at the last space that keeps the line inside; a single long word stays whole.
                std::size_t cut = std::string_view::npos;
                for (std::size_t sp = line.find(' '); sp != std::string_view::npos;
                     sp = line.find(' ', sp + 1)) {
                    if (font.LineWidth(line.substr(0, sp), size) <= wrapWidth)
                        cut = sp;
                    else
                        break;
                }
                if (cut == std::string_view::npos || cut == 0)
                    break;
                out.push_back(line.substr(0, cut));
                // The space at the break is dropped from both lines: "one two" cut at 3 gives
                // "one" and "two".
                line = line.substr(cut + 1);
            }
        }
        out.push_back(line);
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
    }
    return out;
}
}  // namespace

// Returns the command that the next vertices belong to; the caller must append them and add their
// number to vertexCount. The reference points into commands_, so it holds only until another
// command is added.
DrawList2D::Command& DrawList2D::Begin(const Texture2D* texture) {
    Command c;
    c.texture = texture;
    c.firstVertex = static_cast<std::uint32_t>(vertices_.size());
    if (!clips_.empty()) {
        c.clipped = true;
        c.clip = clips_.back();
    }
    // Merge with the previous command when nothing would change between them.
    if (!commands_.empty()) {
        Command& p = commands_.back();
        // Text commands are left out so that each keeps its own string and run. Otherwise the last
        // run ends where the new vertices start, so a merge only has to extend it.
        if (p.texture == texture && p.clipped == c.clipped && p.text.empty() &&
            (!c.clipped || (p.clip.x == c.clip.x && p.clip.y == c.clip.y && p.clip.width == c.clip.width &&
                            p.clip.height == c.clip.height)))
            return p;
    }
    commands_.push_back(c);
    return commands_.back();
}

void DrawList2D::FillRect(const Rect& r, Color c) {
    DrawSprite(r, nullptr, Rect(0, 0, 1, 1), c);
}

void DrawList2D::DrawSprite(const Rect& r, const Texture2D* texture, const Rect& uv, Color tint) {
    const Vector2 corners[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    DrawQuad(corners, texture, uv, tint);
}

void DrawList2D::DrawQuad(const Vector2 corners[4], const Texture2D* texture, const Rect& uv, Color tint) {
    Command& cmd = Begin(texture);
    const Vector2 uvs[4] = {UvAt(uv, 0, 0), UvAt(uv, 0, 1), UvAt(uv, 1, 1), UvAt(uv, 1, 0)};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) Push({corners[i], uvs[i], tint});
    cmd.vertexCount += 6;
}

void DrawList2D::FillHorizontal(const Rect& r, float amount, bool fromLeft, const Texture2D* texture,
                                const Rect& uv, Color tint) {
    amount = Mathf::Clamp01(amount);
    if (amount <= 0)
        return;
    Rect part = r, partUv = uv;
    part.width = r.width * amount;
    partUv.width = uv.width * amount;
    // Filling from the right moves the start of both rectangles, so the image is cropped and not
    // squeezed: x 10, width 200 and amount 0.25 give width 50 at x 160, and a uv range of 0..1
    // becomes 0.75..1.
    if (!fromLeft) {
        part.x = r.xMax() - part.width;
        partUv.x = uv.xMax() - partUv.width;
    }
    DrawSprite(part, texture, partUv, tint);
}

void DrawList2D::FillVertical(const Rect& r, float amount, bool fromBottom, const Texture2D* texture,
                              const Rect& uv, Color tint) {
    amount = Mathf::Clamp01(amount);
    if (amount <= 0)
        return;
    Rect part = r, partUv = uv;
    part.height = r.height * amount;
    partUv.height = uv.height * amount;
    if (!fromBottom) {
        part.y = r.yMax() - part.height;
        partUv.y = uv.yMax() - partUv.height;
    }
    DrawSprite(part, texture, partUv, tint);
}

void DrawList2D::FillRadial(const Rect& r, float amount, float startDeg, bool clockwise,
                            const Texture2D* texture, const Rect& uv, Color tint) {
    amount = Mathf::Clamp01(amount);
    if (amount <= 0)
        return;
    // A fan from the centre; each ray is pushed out to the rectangle's border so a full fill covers it.
    const Vector2 c = r.center();
    const float hx = r.width * 0.5f, hy = r.height * 0.5f;
    // A full turn takes 64 steps; amount 0.25 takes 16 steps of 5.625 degrees.
    const int steps = std::max(2, static_cast<int>(std::ceil(amount * 64)));
    const float sweep = amount * 360.0f * (clockwise ? -1.0f : 1.0f);
    auto edge = [&](float deg) {
        float a = deg * Mathf::Deg2Rad;
        float dx = std::cos(a), dy = std::sin(a);
        // Scaling the larger component to 1 puts the ray on a unit square, which hx and hy then
        // stretch: 0 degrees hits the middle of the right side, 45 degrees a corner whatever the
        // proportions. That component is at least 0.7, so the division cannot hit zero.
        float t = 1.0f / std::max(std::fabs(dx), std::fabs(dy));
        return Vector2(c.x + dx * t * hx, c.y + dy * t * hy);
    };
    auto toUv = [&](Vector2 p) {
        return UvAt(uv, r.width > 0 ? (p.x - r.x) / r.width : 0.5f,
                    r.height > 0 ? (p.y - r.y) / r.height : 0.5f);
    };
    Command& cmd = Begin(texture);
    Vector2 prev = edge(startDeg);
    for (int i = 1; i <= steps; ++i) {
        Vector2 next = edge(startDeg + sweep * static_cast<float>(i) / static_cast<float>(steps));
        // Keep triangles clockwise-agnostic: the 2D pass does not cull.
        Push({c, toUv(c), tint});
        Push({prev, toUv(prev), tint});
        Push({next, toUv(next), tint});
        cmd.vertexCount += 3;
        prev = next;
    }
}

void DrawList2D::Triangles(const Vertex2D* vertices, std::size_t count, const Texture2D* texture) {
    // Drops an incomplete last triangle so that vertex counts stay multiples of three: 7 vertices
    // draw 6.
    count -= count % 3;
    if (count == 0)
        return;
    Command& cmd = Begin(texture);
    vertices_.insert(vertices_.end(), vertices, vertices + count);
    cmd.vertexCount += static_cast<std::uint32_t>(count);
}

void DrawList2D::DrawText(std::string_view s, const Rect& box, float size, Color c, TextAnchor anchor,
                          bool wrap) {
    auto font = Font::Default();
    if (!font || s.empty() || size <= 0)
        return;
    const auto lines = Lines(*font, s, size, wrap ? box.width : 0.0f);
    const float lineH = font->LineHeight(size);
    const float ascent = font->Ascent(size);
    const float total = lineH * static_cast<float>(lines.size());
    // Relies on the order of TextAnchor, three columns to a row: MiddleRight is 5, so col is 2 and
    // row is 1.
    const int col = static_cast<int>(anchor) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(anchor) / 3;  // 0 upper, 1 middle, 2 lower
    // Upper edge of the whole text block. For the lower row it lies total above the box's bottom,
    // so three lines of 20 in a box at y 100 start at 160 and end on the bottom edge.
    float top = row == 0 ? box.yMax() : (row == 1 ? box.center().y + total * 0.5f : box.yMin() + total);

    const Texture2D* atlas = font->Atlas(size);
    // Opened here and not through Begin, so a text never joins the command before it.
    Command c0;
    c0.texture = atlas;
    c0.firstVertex = static_cast<std::uint32_t>(vertices_.size());
    if (!clips_.empty()) {
        c0.clipped = true;
        c0.clip = clips_.back();
    }
    c0.text = std::string(s);
    commands_.push_back(c0);
    Command& cmd = commands_.back();

    for (std::size_t li = 0; li < lines.size(); ++li) {
        const std::string_view line = lines[li];
        const float w = font->LineWidth(line, size);
        float x = col == 0 ? box.xMin() : (col == 1 ? box.center().x - w * 0.5f : box.xMax() - w);
        // Snap the pen to whole pixels so small text stays crisp.
        x = std::round(x);
        const float baseline = std::round(top - ascent - lineH * static_cast<float>(li));
        for (std::size_t i = 0; i < line.size();) {
            const GlyphQuad& g = font->Glyph(Font::NextCodepoint(line, i), size);
            if (g.x1 > g.x0) {
                const Vector2 p[4] = {{x + g.x0, baseline + g.y0},
                                      {x + g.x0, baseline + g.y1},
                                      {x + g.x1, baseline + g.y1},
                                      {x + g.x1, baseline + g.y0}};
                const Vector2 t[4] = {{g.u0, g.v0}, {g.u0, g.v1}, {g.u1, g.v1}, {g.u1, g.v0}};
                const int order[6] = {0, 1, 2, 0, 2, 3};
                for (int k : order) Push({p[k], t[k], c});
                cmd.vertexCount += 6;
            }
            x += g.advance;
        }
    }
}

Vector2 DrawList2D::MeasureText(std::string_view s, float size, float wrapWidth) {
    auto font = Font::Default();
    if (!font || s.empty() || size <= 0)
        return Vector2::zero();
    float w = 0;
    // Shares Lines with DrawText, so both break the text at the same places for the same width.
    const auto lines = Lines(*font, s, size, wrapWidth);
    for (auto line : lines) w = std::max(w, font->LineWidth(line, size));
    return {w, font->LineHeight(size) * static_cast<float>(lines.size())};
}

void DrawList2D::PushClipRect(const Rect& r) {
    // Entries are stored already intersected, so the top one alone is the clip in force and a
    // nested clip cannot widen its parent.
    clips_.push_back(clips_.empty() ? r : Intersect(clips_.back(), r));
}

void DrawList2D::PopClipRect() {
    if (!clips_.empty())
        clips_.pop_back();
}

void DrawList2D::Clear() {
    vertices_.clear();
    commands_.clear();
    clips_.clear();
    model = Matrix4x4::identity();
}

// Exchanges the buffers without copying vertices; model goes along because it places the recorded
// coordinates.
void DrawList2D::Swap(DrawList2D& other) {
    vertices_.swap(other.vertices_);
    commands_.swap(other.commands_);
    clips_.swap(other.clips_);
    std::swap(model, other.model);
}

}  // namespace engine
