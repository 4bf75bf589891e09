#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

enum class FilterMode { Point, Bilinear };

// An RGBA8 image kept on the CPU and uploaded lazily, like Mesh. Row 0 is the bottom row, matching GL
// and the bottom-left screen origin.
class Texture2D {
public:
    Texture2D(int width, int height, Color fill = Color::white());
    // Loads PNG, JPEG, TGA or BMP. Returns null (and the reason in error) when the file cannot be read.
    static std::shared_ptr<Texture2D> Load(const std::string& path, std::string* error = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::uint8_t* data() const { return pixels_.data(); }
    std::uint8_t* mutableData() { return pixels_.data(); }

    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    // Marks the pixels changed so the GPU copy is refreshed.
    void Apply() { ++version_; }

    FilterMode filterMode() const { return filter_; }
    void SetFilterMode(FilterMode f) {
        filter_ = f;
        ++version_;
    }

    std::uint64_t id() const { return id_; }
    std::uint32_t version() const { return version_; }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    FilterMode filter_ = FilterMode::Bilinear;
    std::uint64_t id_;
    std::uint32_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture2D>;

}  // namespace engine
