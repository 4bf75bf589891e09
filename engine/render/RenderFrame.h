#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Mesh;
class Material;
class Texture2D;
class DrawList2D;

// Everything a backend needs to draw one frame, gathered and culled on the CPU by RenderSystem. The
// backends never touch scene objects, so the null backend can ignore this and culling still happens.
struct DrawItem {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    Matrix4x4 model;
    bool overrideEmission = false;
    Color emission;
    bool castShadows = true;
    bool receiveShadows = true;
    float sortDistance = 0;  ///< squared distance to the camera, for transparent ordering
};

enum class LightKind { Directional = 0, Point = 1, Spot = 2 };

// Light budget: at most this many lights light a frame (the lit shader's uniform arrays have this
// size). Directional lights come first, then the point and spot lights whose reach touches the main
// camera's view, nearest first; the rest are left out for that frame.
constexpr int kMaxFrameLights = 16;

struct LightData {
    LightKind kind = LightKind::Directional;
    Vector3 position;
    Vector3 direction = Vector3::down();  ///< where the light travels
    Color color = Color::white();         ///< premultiplied by intensity
    float range = 10;                     ///< m
    float spotAngle = 30;                 ///< full cone, degrees
    bool shadows = false;
};

// Camera-facing geometry of particles and trails, already expanded on the CPU.
struct EffectVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};

// How the effect shader shapes a batch's quads.
enum class EffectShape {
    Ribbon = 0,    ///< trails: a flat band, soft at its two edges
    SoftDisc = 1,  ///< particles: a round sprite with a soft rim
    Glow = 2,      ///< halos round emissive lamps: bright core, long falloff
};

struct EffectBatch {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    EffectShape shape = EffectShape::SoftDisc;
    bool additive = false;  ///< adds to what is behind (light) instead of covering it
};

// The sky a Skybox camera clears to; colours as authored (display space).
struct SkyData {
    Color zenith{0.23f, 0.45f, 0.80f, 1};
    Color horizon{0.72f, 0.82f, 0.90f, 1};  ///< also the haze distant things fade into
    Color ground{0.42f, 0.46f, 0.38f, 1};   ///< below the horizon, and the ambient's bounce
    Color hills{0.34f, 0.46f, 0.38f, 1};    ///< the far ridge line before haze
    Vector3 toSun{0.3f, 0.6f, -0.7f};
    Color sun{1.0f, 0.95f, 0.85f, 1};
    float sunSize = 0.9995f;  ///< cosine of the disk's angular radius; 1 hides the disk
    float cloudCover = 0.45f; ///< 0 clear … 1 overcast
    float hillHeight = 0.05f;  ///< radians the far ridge rises above the horizon at most; 0 none
    float stars = 0.0f;         ///< brightness of the star field (night); 0 none
};

struct ViewData {
    Matrix4x4 view;
    Matrix4x4 projection;
    Vector3 position;
    Vector3 forward;
    Rect pixelRect;
    bool clearColor = true;
    bool clearDepth = true;
    Color background;
    bool sky = false;  ///< clear to RenderFrame::sky instead of the background colour
    float farClip = 1000;
    std::vector<std::uint32_t> opaque;       ///< indices into RenderFrame::items
    std::vector<std::uint32_t> transparent;  ///< back to front
    std::vector<std::uint32_t> terrain;      ///< opaque items whose material paints terrain layers
    std::vector<EffectVertex> effects;
    std::vector<EffectBatch> effectBatches;
    // Shadow map of the main directional light for this view.
    bool shadows = false;
    Matrix4x4 lightViewProjection;
    std::vector<std::uint32_t> shadowCasters;
};

struct RenderFrame {
    std::vector<DrawItem> items;
    std::vector<LightData> lights;  ///< the first shadowed directional light, if any, comes first
    Color ambient{0.35f, 0.37f, 0.42f, 1};
    std::vector<ViewData> views;
    int shadowResolution = 0;
    int msaaSamples = 0;
    int anisotropy = 1;
    int cloudOctaves = 0;
    int shadowTaps = 1;  ///< shadow map lookups per pixel (1 or 9)
    SkyData sky;
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<const DrawList2D*> worldLists;  ///< drawn in every view, depth-tested
    const DrawList2D* overlay = nullptr;        ///< drawn last, over everything
};

// Draws frames. The GL backend draws into the window; the null backend draws nothing.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;
    virtual void Render(const RenderFrame& frame) = 0;
    // The finished frame's pixels, bottom row first, RGBA8. False when there is nothing to read.
    virtual bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
        (void)rgba;
        (void)width;
        (void)height;
        return false;
    }
    virtual void Present() {}
};

class NullBackend : public RenderBackend {
public:
    const char* name() const override { return "null"; }
    void Render(const RenderFrame& frame) override {
        (void)frame;
        ++frames;
    }
    int frames = 0;
};

}  // namespace engine
