#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderFrame.h"

namespace engine {

// OpenGL 3.3 core backend: shadow map of the main directional light, lit meshes (up to eight lights),
// transparent meshes back to front, particles and trails, world-space 2D lists, then the overlay.
// Needs a current GL context (Application::OpenWindow) when constructed and for every call.
class GlBackend : public RenderBackend {
public:
    GlBackend();
    ~GlBackend() override;
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    // False when the context is missing or a built-in shader failed to compile (logged to stderr).
    bool ok() const { return ok_; }
    const char* name() const override { return "gl"; }
    void Render(const RenderFrame& frame) override;
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;
    void Present() override;

    // GPU copies alive right now (meshes, textures); tests check that stale ones go away.
    std::size_t meshCacheSize() const;
    std::size_t textureCacheSize() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool ok_ = false;
};

}  // namespace engine
