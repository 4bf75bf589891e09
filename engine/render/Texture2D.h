#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

enum class FilterMode { Point, Bilinear };

// How the texels are stored. Rgba8: four bytes, red to alpha. Alpha8: one byte of coverage per texel
// for images that are white throughout (glyphs, shapes); it reads and samples as white with that alpha
// at a quarter of the memory, on the CPU and on the GPU.
enum class TextureFormat { Rgba8, Alpha8 };

// An image kept on the CPU and uploaded lazily, like Mesh. Row 0 is the bottom row, matching GL
// and the bottom-left screen origin. A texture loaded from a file reads only the file's header at
// load time and decodes its pixels the first time they are asked for (a headless run never asks);
// once the GPU holds its copy the pixels can be let go and are decoded again should anything ask.
class Texture2D {
public:
    Texture2D(int width, int height, Color fill = Color::white());
    // An Alpha8 texture keeps only fill.a (white is implied).
    Texture2D(int width, int height, TextureFormat format, Color fill = Color::white());
    // Loads PNG, JPEG, TGA or BMP. Returns null (and the reason in error) when the file cannot be read.
    static std::shared_ptr<Texture2D> Load(const std::string& path, std::string* error = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    int bytesPerPixel() const { return format_ == TextureFormat::Alpha8 ? 1 : 4; }
    // Rows of width() * bytesPerPixel() bytes, bottom row first.
    const std::uint8_t* data() const {
        EnsurePixels();
        return pixels_.data();
    }
    // Writing through this makes the pixels the texture's own: they are never let go again.
    std::uint8_t* mutableData() {
        EnsurePixels();
        source_.clear();
        return pixels_.data();
    }
    // True while the pixels are decoded and held on the CPU.
    bool pixelsResident() const { return !pixels_.empty(); }
    // Drops the CPU copy of a texture whose pixels can be read again from its file (the GPU keeps
    // its own); a texture whose pixels were written keeps them.
    void ReleaseReloadablePixels() const;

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
    Texture2D(int width, int height, std::string source);  // pixels decoded from source when asked for
    void EnsurePixels() const {
        if (pixels_.empty())
            DecodePixels();
    }
    void DecodePixels() const;

    std::size_t byteCount() const {
        return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) *
               static_cast<std::size_t>(bytesPerPixel());
    }

    int width_;
    int height_;
    TextureFormat format_ = TextureFormat::Rgba8;
    mutable std::vector<std::uint8_t> pixels_;
    std::string source_;  // the image file the pixels come from; empty once they are the texture's own
    FilterMode filter_ = FilterMode::Bilinear;
    std::uint64_t id_;
    std::uint32_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture2D>;

}  // namespace engine
