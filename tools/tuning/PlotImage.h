#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Font;
}

namespace curbside::tuning {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

enum class Align { Left, Centre, Right };

// An RGB picture drawn on the CPU: filled boxes, anti-aliased lines (solid, dashed or dotted) and text in
// the game's own font. Pixel (0, 0) is the top left.
class PlotImage {
public:
    PlotImage(int width, int height, Rgb background);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb Pixel(int x, int y) const;

    void FillRect(float x0, float y0, float x1, float y1, Rgb c);
    // A line of `thickness` pixels; `dash` > 0 draws dashes of that many pixels with gaps as long,
    // dash < 0 draws dots that far apart.
    void Line(float x0, float y0, float x1, float y1, Rgb c, float thickness = 1.5f, float dash = 0.0f);
    // A polyline, keeping the dash pattern running across its points.
    void Polyline(const std::vector<float>& xs, const std::vector<float>& ys, Rgb c, float thickness = 1.5f,
                  float dash = 0.0f);
    // Text with its baseline at y; `size` is the em height in pixels. Returns the width drawn.
    float Text(float x, float y, std::string_view utf8, float size, Rgb c, Align align = Align::Left);
    float TextWidth(std::string_view utf8, float size) const;
    // Text turned a quarter to the left (reading upward), centred on (x, y).
    void TextUp(float x, float y, std::string_view utf8, float size, Rgb c);

    // Writes a PNG; false with the reason when the file cannot be written.
    bool WritePng(const std::filesystem::path& file, std::string& error) const;

private:
    void Blend(int x, int y, Rgb c, float coverage);
    int width_, height_;
    std::vector<std::uint8_t> rgb_;
    std::vector<float> cover_;  // scratch coverage of the polyline being drawn
    std::shared_ptr<engine::Font> font_;
};

}  // namespace curbside::tuning
