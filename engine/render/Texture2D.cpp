/*
 * Builds, decodes, reads and writes CPU-side images. Textures made from a size and a colour own
 * their pixels from the start; those loaded from a file hold just the size and path until
 * EnsurePixels finds the buffer empty and calls DecodePixels. An empty buffer is therefore the
 * sign of "not decoded", and releasing pixels simply returns a texture to that state. Writing
 * clears the path, which makes the buffer the one source of the image from then on.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/core/Log.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {
// Ids start at 1 and count up atomically, so textures made on different threads still get distinct
// ones.
std::uint64_t NextId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
// Adding a half rounds to the nearest byte instead of cutting down: 0.5 becomes 127.5 + 0.5 = 128.
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

Texture2D::Texture2D(int width, int height, Color fill) : Texture2D(width, height, TextureFormat::Rgba8, fill) {}

Texture2D::Texture2D(int width, int height, TextureFormat format, Color fill)
    : width_(std::max(1, width)), height_(std::max(1, height)), format_(format), id_(NextId()) {
    // One byte per texel, so a single assign fills the image; the colour's red, green and blue are
    // dropped.
    if (format_ == TextureFormat::Alpha8) {
        pixels_.assign(byteCount(), ToByte(fill.a));
        return;
    }
    pixels_.resize(byteCount());
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = ToByte(fill.r);
        pixels_[i + 1] = ToByte(fill.g);
        pixels_[i + 2] = ToByte(fill.b);
        pixels_[i + 3] = ToByte(fill.a);
    }
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path, std::string* error) {
    int w = 0, h = 0, n = 0;
    // The header alone: size and a format stb can read. The pixels wait until something needs them.
    if (!stbi_info(path.c_str(), &w, &h, &n) || w <= 0 || h <= 0) {
        if (error)
            *error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable image";
        return nullptr;
    }
    return std::shared_ptr<Texture2D>(new Texture2D(w, h, path));
}

Texture2D::Texture2D(int width, int height, std::string source)
    : width_(width), height_(height), source_(std::move(source)), id_(NextId()) {}

void Texture2D::DecodePixels() const {
    const std::size_t bytes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
    int w = 0, h = 0, n = 0;
    // Asks stb for the bottom row first, which is this class's row order.
    stbi_set_flip_vertically_on_load(1);
    unsigned char* img = source_.empty() ? nullptr : stbi_load(source_.c_str(), &w, &h, &n, 4);
    const bool read = img != nullptr;
    // The size must still match the header read at load, because width_ and height_ have been
    // handed out since then.
    if (read && w == width_ && h == height_) {
        pixels_.assign(img, img + bytes);
        stbi_image_free(img);
        return;
    }
    if (read)
        stbi_image_free(img);
    // The file's header read at load but its body does not decode (or it changed underneath): one
    // line says so, and the texture shows plain magenta so the fault is plain to see, not a crash.
    Log::Error("Texture \"{}\": the pixels do not decode ({}); shown as magenta", source_,
               read ? "its size changed since it was loaded"
                   : (stbi_failure_reason() ? stbi_failure_reason() : "unreadable image"));
    // The magenta fills the buffer, so decoding is not tried again on later reads, until the
    // pixels are released.
    pixels_.resize(bytes);
    for (std::size_t i = 0; i < bytes; i += 4) {
        pixels_[i] = 255;
        pixels_[i + 1] = 0;
        pixels_[i + 2] = 255;
        pixels_[i + 3] = 255;
    }
}

void Texture2D::ReleaseReloadablePixels() const {
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    if (!source_.empty())
        std::vector<std::uint8_t>().swap(pixels_);
}

// Coordinates outside the image read the nearest edge texel, whereas SetPixel ignores them.
Color Texture2D::GetPixel(int x, int y) const {
    EnsurePixels();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    if (format_ == TextureFormat::Alpha8)
        return {1.0f, 1.0f, 1.0f, pixels_[static_cast<std::size_t>(y) * width_ + x] / 255.0f};
    // Four bytes a texel: in an image 4 wide, (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    if (format_ == TextureFormat::Alpha8) {
        // Going through mutableData decodes first if needed and cuts the tie to the file, so the
        // change cannot be released. The GPU copy stays as it is until Apply raises the version.
        mutableData()[static_cast<std::size_t>(y) * width_ + x] = ToByte(c.a);
        return;
    }
    std::uint8_t* p = mutableData() + (static_cast<std::size_t>(y) * width_ + x) * 4;
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

}  // namespace engine
