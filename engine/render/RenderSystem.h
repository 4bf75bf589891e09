#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "engine/core/Subsystem.h"
#include "engine/math/Color.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/RenderFrame.h"

namespace engine {

// Per-frame numbers, for tests and the benchmark.
struct RenderStats {
    int renderers = 0;  ///< live renderers considered
    int visible = 0;    ///< renderers inside at least one camera's view
    int drawItems = 0;  ///< sub-mesh draws over all views
    int triangles = 0;  ///< triangles of those draws (shadow passes not counted)
    int shadowCasters = 0;
    int particles = 0;
    int trailPoints = 0;
    int glows = 0;  ///< lamp halos over all views
};

// Draws the scenes once per frame (after the frame's updates): every enabled camera in depth order,
// then the 2D overlay. Culling, light selection and the particle and trail geometry are done here on
// the CPU for any backend; the backend only draws. The 2D overlay and world-space lists are recorded
// by the interface during the frame and drawn here in submission order; the overlay of the last frame
// stays readable (lastOverlay) after drawing.
class RenderSystem : public Subsystem {
public:
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The installed render system, or null (code that only draws 2D can check).
    static RenderSystem* instance();

    // Runs last in the render phase, so interface code in earlier OnRender handlers has submitted.
    int Order() const override { return 100; }
    void OnRender() override { Render(); }
    void Render();

    RenderBackend& backend() { return *backend_; }
    DrawList2D& overlay() { return overlay_; }
    const DrawList2D& lastOverlay() const;
    // A 2D list placed in the scene: pixel (x, y) of the list lands at model * (x, y, 0). Good for
    // labels and world-space canvases; valid until the end of this frame's render.
    DrawList2D& WorldList(const Matrix4x4& model);

    // Writes the next rendered frame to a PNG file. With atFrame > 0, waits for that frame number
    // (Time::frameCount()). Returns false when the backend cannot read pixels (null backend).
    // Writes the frame numbered atFrame (or, with atTime > 0, the first frame at or after that much game
    // time; 0 for both: the next frame) to a PNG.
    bool RequestScreenshot(const std::string& path, int atFrame = 0, double atTime = 0.0);
    bool screenshotPending() const { return !shotPath_.empty(); }
    // Set once a requested screenshot was written (or failed).
    bool screenshotTaken() const { return shotDone_; }
    bool screenshotOk() const { return shotOk_; }
    // Draws only the frames a requested screenshot captures; the others are simulated and culled but
    // not drawn or presented. For scripted screenshot runs (also on with CURBSIDE_DRAW_CAPTURED_ONLY=1).
    void SetDrawCapturedOnly(bool on) { drawCapturedOnly_ = on; }
    bool drawCapturedOnly() const { return drawCapturedOnly_; }

    static constexpr Color kDefaultAmbient{0.35f, 0.37f, 0.42f, 1};
    static Color ambientLight;
    // Set by a scene's SceneLighting: a factor on directional lights and a sky every camera clears to.
    static float directionalLightScale;
    static bool skyOverride;
    static Color skyColor;
    // The day sky of Skybox cameras; a SceneLighting sky override turns it to night.
    static SkyData sky;

    // With the null backend a frame only samples trails and marks what the cameras see; the frame's
    // draw lists, its numbers and the overlay are built when first read (from the scene as it stands
    // then, which after a frame is the scene that frame ended with). Full frames builds them every
    // frame, as a drawing backend does (benchmarks of the render path).
    void SetFullFrames(bool full) { fullFrames_ = full; }
    bool fullFrames() const { return fullFrames_; }
    const RenderStats& stats() const;
    const RenderFrame& lastFrame() const;

    // The interface registers what records the overlay, so a frame that nobody draws can leave the
    // recording until the overlay is read. recordsOverlay(): the overlay is to be recorded this frame.
    void SetOverlaySource(void (*draw)(void* context, DrawList2D& list), void* context);
    bool recordsOverlay() const;

private:
    void Gather(bool current);
    void MarkVisibility();
    void CountVisible();
    void BuildSkippedFrame() const;
    void TakeScreenshot();
    std::unique_ptr<RenderBackend> backend_;
    RenderFrame frame_;
    RenderStats stats_;
    DrawList2D overlay_;
    DrawList2D lastOverlay_;
    std::deque<DrawList2D> worldLists_;
    std::size_t worldUsed_ = 0;
    std::string shotPath_;
    int shotFrame_ = 0;
    double shotTime_ = 0.0;
    bool shotDone_ = false;
    bool shotOk_ = false;
    bool drawCapturedOnly_ = false;
    struct Scratch;
    std::unique_ptr<Scratch> scratch_;
    bool nullBackend_ = false;
    bool fullFrames_ = false;
    bool frameSkipped_ = false;
    bool overlaySkipped_ = false;
    void (*overlaySource_)(void*, DrawList2D&) = nullptr;
    void* overlaySourceContext_ = nullptr;
};

// Writes RGBA8 pixels (bottom row first) as a PNG. False on an I/O failure.
bool WritePng(const std::string& path, const std::uint8_t* rgba, int width, int height);

}  // namespace engine
