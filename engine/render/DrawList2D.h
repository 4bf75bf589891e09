#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace engine {

class Texture2D;
class Font;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct Vertex2D {
    Vector2 position;  ///< pixels, origin bottom-left, y up
    Vector2 uv;
    Color color;
};

// Flat drawing for the interface, recorded during the frame and drawn after the 3D pass in submission
// order. Coordinates are screen pixels with the origin at the bottom-left and y up (the same as mouse
// and touch positions). A null texture means plain colour. The null renderer keeps the recorded list
// of the last frame so tests can look at what would have been drawn.
class DrawList2D {
public:
    struct Command {
        const Texture2D* texture = nullptr;
        std::uint32_t firstVertex = 0;
        std::uint32_t vertexCount = 0;  ///< triangles: always a multiple of three
        bool clipped = false;
        Rect clip;
        std::string text;  ///< the string, for text commands (handy in tests)
    };

    void FillRect(const Rect& r, Color c);
    // A textured rectangle; uv is the part of the texture to show (0..1, bottom-left origin).
    void DrawSprite(const Rect& r, const Texture2D* texture, const Rect& uv, Color tint);
    // A free quad, corners in order bottom-left, top-left, top-right, bottom-right (rotated images).
    void DrawQuad(const Vector2 corners[4], const Texture2D* texture, const Rect& uv, Color tint);
    // The first `amount` (0..1) of the rectangle, from the left or from the right.
    void FillHorizontal(const Rect& r, float amount, bool fromLeft, const Texture2D* texture, const Rect& uv,
                        Color tint);
    void FillVertical(const Rect& r, float amount, bool fromBottom, const Texture2D* texture, const Rect& uv,
                      Color tint);
    // A pie slice of the rectangle: `amount` of a full turn starting at startDeg (0 = right, 90 = top),
    // clockwise or counter-clockwise. Texture coordinates follow the rectangle.
    void FillRadial(const Rect& r, float amount, float startDeg, bool clockwise, const Texture2D* texture,
                    const Rect& uv, Color tint);
    // Any coloured, optionally textured triangles.
    void Triangles(const Vertex2D* vertices, std::size_t count, const Texture2D* texture = nullptr);

    // Text inside a box, aligned by anchor; lines break at '\n' and, with wrap, between words that do not
    // fit the box's width. size is the font's em height in pixels.
    void DrawText(std::string_view utf8, const Rect& box, float size, Color c,
                  TextAnchor anchor = TextAnchor::UpperLeft, bool wrap = false);
    // Size of the text's ink box as DrawText lays it out (width of the widest line, height of all lines).
    static Vector2 MeasureText(std::string_view utf8, float size, float wrapWidth = 0.0f);

    // Everything drawn until the matching Pop is cut to the rectangle (nested clips intersect).
    void PushClipRect(const Rect& r);
    void PopClipRect();

    void Clear();
    bool empty() const { return commands_.empty(); }
    const std::vector<Vertex2D>& vertices() const { return vertices_; }
    const std::vector<Command>& commands() const { return commands_; }

    // For world-space lists: maps this list's pixels into the scene (pixel (x, y) -> model * (x, y, 0)).
    Matrix4x4 model = Matrix4x4::identity();
    void Swap(DrawList2D& other);

private:
    Command& Begin(const Texture2D* texture);
    void Push(const Vertex2D& v) { vertices_.push_back(v); }
    std::vector<Vertex2D> vertices_;
    std::vector<Command> commands_;
    std::vector<Rect> clips_;
};

}  // namespace engine
