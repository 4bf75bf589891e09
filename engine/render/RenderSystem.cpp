#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Shader.h"
#include "engine/render/TrailRenderer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {
RenderSystem* gInstance = nullptr;

// One live renderer as seen this frame.
struct Entry {
    Renderer* renderer;
    Bounds bounds;
    std::uint32_t firstItem;
    std::uint32_t itemCount;
    int layerBit;
    TrailRenderer* trail;
    Color glow;  ///< halo colour of an emissive mesh (alpha = strength); a = 0: none
};

// Emissive surfaces read as light sources through a halo: a camera-facing additive sprite over the
// mesh. Emission below the threshold (a lamp's unlit lens, dim tail lights) gets none; above it the
// halo grows and brightens up to kGlowFull. The halo faces out of the mesh's +z (lamps look along
// their object's forward axis), so a lamp seen from behind does not shine through the car.
constexpr float kGlowThreshold = 0.6f;  // brightest emission channel where a halo starts
constexpr float kGlowFull = 2.5f;       // ... and where it is at full size and strength
constexpr float kGlowMinScale = 1.6f;   // halo diameter over the mesh's, at the threshold
constexpr float kGlowMaxScale = 5.0f;   // ... and at full strength

Color GlowOf(Color e) {
    const float peak = std::max(e.r, std::max(e.g, e.b));
    if (peak <= kGlowThreshold)
        return Color(0, 0, 0, 0);
    const float strength = Mathf::Clamp01((peak - kGlowThreshold) / (kGlowFull - kGlowThreshold));
    return Color(e.r / peak, e.g / peak, e.b / peak, 0.25f + 0.75f * strength);
}

void BuildGlow(const Entry& e, const Vector3& eye, const Vector3& right, const Vector3& up, ViewData& v) {
    const Transform* t = e.renderer->transform();
    const Vector3 centre = e.bounds.center;
    Vector3 toEye = eye - centre;
    const float dist = toEye.magnitude();
    if (dist < 1e-3f)
        return;
    toEye = toEye / dist;
    const float facing = Mathf::Clamp01(Vector3::Dot(t->forward(), toEye) * 1.25f + 0.25f);
    if (facing <= 0)
        return;
    const float strength = (e.glow.a - 0.25f) / 0.75f;
    const float radius = e.bounds.extents().magnitude();
    const float h = radius * Mathf::Lerp(kGlowMinScale, kGlowMaxScale, strength);
    Color c = e.glow;
    c.a *= facing;
    // Drawn just in front of the lens, so the lamp's own housing does not hide it.
    const Vector3 p = centre + toEye * (radius + 0.02f);
    const Vector3 r = right * h, u = up * h;
    const EffectVertex bl{p - r - u, {0, 0}, c}, tl{p - r + u, {0, 1}, c}, tr{p + r + u, {1, 1}, c},
        br{p + r - u, {1, 0}, c};
    v.effects.insert(v.effects.end(), {bl, tl, tr, bl, tr, br});
}

void BuildParticles(const ParticleSystem& ps, const Vector3& right, const Vector3& up, ViewData& v) {
    if (ps.particles().empty())
        return;
    EffectBatch b;
    b.first = static_cast<std::uint32_t>(v.effects.size());
    b.shape = EffectShape::SoftDisc;
    b.additive = ps.additive;
    for (const Particle& q : ps.particles()) {
        const float age = 1 - q.remaining / q.lifetime;
        const float h = q.size * Mathf::LerpUnclamped(1.0f, ps.sizeOverLifetime, age) * 0.5f;
        Color c = q.color;
        // Fade out over the last third of the life.
        c.a *= Mathf::Clamp01(q.remaining / q.lifetime * 3);
        const Vector3 r = right * h, u = up * h;
        const EffectVertex bl{q.position - r - u, {0, 0}, c}, tl{q.position - r + u, {0, 1}, c},
            tr{q.position + r + u, {1, 1}, c}, br{q.position + r - u, {1, 0}, c};
        v.effects.insert(v.effects.end(), {bl, tl, tr, bl, tr, br});
    }
    b.count = static_cast<std::uint32_t>(v.effects.size()) - b.first;
    v.effectBatches.push_back(b);
}

void BuildTrail(const TrailRenderer& t, float now, ViewData& v) {
    const auto& pts = t.points();
    if (pts.size() < 2)
        return;
    EffectBatch b;
    b.first = static_cast<std::uint32_t>(v.effects.size());
    b.shape = EffectShape::Ribbon;
    const std::size_t n = pts.size();
    auto side = [&](std::size_t i) {
        const Vector3 a = pts[i > 0 ? i - 1 : 0].position, c = pts[i + 1 < n ? i + 1 : n - 1].position;
        const Vector3 tangent = c - a;
        const Vector3 across =
            t.alignment == TrailAlignment::Ground ? Vector3::up() : v.position - pts[i].position;
        return Vector3::Cross(tangent, across).normalized();
    };
    auto colorAt = [&](std::size_t i) {
        // Oldest points are at the front; k = 0 at the newest point, 1 where a point expires.
        const float k = t.time > 0 ? Mathf::Clamp01((now - pts[i].birth) / t.time) : 1.0f;
        Color c = Color::Lerp(t.startColor, t.endColor, k);
        c.a *= 1 - k;
        return c;
    };
    auto widthAt = [&](std::size_t i) {
        const float k = t.time > 0 ? Mathf::Clamp01((now - pts[i].birth) / t.time) : 1.0f;
        return Mathf::Lerp(t.startWidth, t.endWidth, k) * 0.5f;
    };
    Vector3 s0 = side(0) * widthAt(0);
    Color c0 = colorAt(0);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Vector3 s1 = side(i + 1) * widthAt(i + 1);
        const Color c1 = colorAt(i + 1);
        const Vector3 p0 = pts[i].position, p1 = pts[i + 1].position;
        const EffectVertex a{p0 - s0, {0, 0}, c0}, bq{p0 + s0, {0, 1}, c0}, c{p1 + s1, {1, 1}, c1},
            d{p1 - s1, {1, 0}, c1};
        v.effects.insert(v.effects.end(), {a, bq, c, a, c, d});
        s0 = s1;
        c0 = c1;
    }
    b.count = static_cast<std::uint32_t>(v.effects.size()) - b.first;
    v.effectBatches.push_back(b);
}

Bounds ParticleBounds(const ParticleSystem& ps) {
    const auto& p = ps.particles();
    Bounds b(p.front().position, Vector3::zero());
    float maxSize = 0;
    for (const Particle& q : p) {
        b.Encapsulate(q.position);
        maxSize = std::max(maxSize, q.size);
    }
    b.Expand(maxSize);
    return b;
}
}  // namespace

Color RenderSystem::ambientLight = RenderSystem::kDefaultAmbient;
float RenderSystem::directionalLightScale = 1.0f;
bool RenderSystem::skyOverride = false;
Color RenderSystem::skyColor{0.05f, 0.06f, 0.1f, 1};
SkyData RenderSystem::sky;

struct RenderSystem::Scratch {
    std::vector<Entry> entries;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<std::pair<float, int>> lightRanks;
    std::vector<Frustum> views;
};

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NullBackend>()),
      scratch_(std::make_unique<Scratch>()) {
    nullBackend_ = std::string_view(backend_->name()) == "null";
    gInstance = this;
    // Scripted screenshot runs (the display test suites) set this: on a software rasteriser drawing
    // every simulated frame costs far more than the simulation itself.
    if (const char* v = std::getenv("CURBSIDE_DRAW_CAPTURED_ONLY"))
        drawCapturedOnly_ = std::string(v) == "1";
}

RenderSystem::~RenderSystem() {
    if (gInstance == this)
        gInstance = nullptr;
    // The views point into this system's lists.
    auto& views = RenderRegistry::headlessViews();
    if (!views.empty() && !scratch_->views.empty() && views.front().frustum >= scratch_->views.data() &&
        views.front().frustum < scratch_->views.data() + scratch_->views.size())
        views.clear();
}

RenderSystem* RenderSystem::instance() {
    return gInstance;
}

DrawList2D& RenderSystem::WorldList(const Matrix4x4& model) {
    if (worldUsed_ == worldLists_.size())
        worldLists_.emplace_back();
    DrawList2D& l = worldLists_[worldUsed_++];
    l.Clear();
    l.model = model;
    return l;
}

bool RenderSystem::RequestScreenshot(const std::string& path, int atFrame, double atTime) {
    if (nullBackend_)
        return false;
    shotPath_ = path;
    shotFrame_ = atFrame;
    shotTime_ = atTime;
    shotDone_ = false;
    shotOk_ = false;
    return true;
}

void RenderSystem::Gather(bool current) {
    Scratch& s = *scratch_;
    RenderFrame& f = frame_;
    f.items.clear();
    f.lights.clear();
    f.worldLists.clear();
    // Keep the per-view vectors' storage from frame to frame.
    for (ViewData& v : f.views) {
        v.opaque.clear();
        v.transparent.clear();
        v.terrain.clear();
        v.effects.clear();
        v.effectBatches.clear();
        v.shadowCasters.clear();
    }
    stats_ = RenderStats();
    f.screenWidth = Screen::width();
    f.screenHeight = Screen::height();
    f.ambient = ambientLight;
    f.msaaSamples = QualitySettings::antiAliasing();
    f.anisotropy = QualitySettings::anisotropy();
    f.cloudOctaves = QualitySettings::cloudOctaves();
    f.shadowTaps = QualitySettings::shadowTaps();
    f.sky = sky;
    if (skyOverride) {
        // Night: the override colour overhead, a little glow left at the horizon, no sun disk.
        f.sky.zenith = skyColor;
        f.sky.horizon = Color(skyColor.r * 2.2f + 0.03f, skyColor.g * 2.0f + 0.03f, skyColor.b * 1.8f + 0.04f, 1);
        f.sky.ground = skyColor * 0.6f;
        f.sky.hills = skyColor * 0.5f;
        // The sun's disk turns into a small pale moon where the (dimmed) directional light comes from.
        f.sky.sun = Color(0.80f, 0.84f, 0.92f, 1);
        f.sky.sunSize = 0.99993f;
        f.sky.cloudCover *= 0.5f;
        f.sky.stars = 1.0f;
    }
    f.shadowResolution = QualitySettings::shadowResolution();
    const float now = Time::time();

    // Renderers: one entry each, their sub-mesh draws appended to the frame's item list.
    s.entries.clear();
    for (Renderer* r : RenderRegistry::renderers()) {
        Entry e{r,
                Bounds(),
                static_cast<std::uint32_t>(f.items.size()),
                0,
                1 << (r->gameObject()->layer() & 31),
                nullptr,
                Color(0, 0, 0, 0)};
        if (TrailRenderer* t = r->asTrailRenderer) {
            if (current)
                t->Sample(now);
            stats_.trailPoints += t->positionCount();
            e.trail = t;
            e.bounds = t->bounds();
            s.entries.push_back(e);
            continue;
        }
        MeshRenderer* mr = r->asMeshRenderer;
        const Mesh* mesh = mr ? mr->drawnMesh() : nullptr;
        if (!mesh)
            continue;
        e.bounds = r->bounds();
        const auto& mats = r->sharedMaterials();
        const Matrix4x4& model = r->transform()->localToWorldMatrix();
        const MaterialPropertyBlock& block = r->propertyBlock();
        const bool emissive = block.HasColor(Shader::EmissionColorId());
        const Color emission = block.GetColor(Shader::EmissionColorId());
        Color brightest(0, 0, 0, 0);
        for (int sm = 0; sm < mesh->subMeshCount(); ++sm) {
            DrawItem it;
            it.mesh = mesh;
            it.subMesh = sm;
            it.material =
                mats.empty()
                    ? nullptr
                    : mats[std::min<std::size_t>(static_cast<std::size_t>(sm), mats.size() - 1)].get();
            it.model = model;
            it.overrideEmission = emissive;
            it.emission = emission;
            it.castShadows = r->castShadows;
            it.receiveShadows = r->receiveShadows;
            const Color lit = emissive ? emission : (it.material ? it.material->emissionColor() : Color::black());
            if (std::max(lit.r, std::max(lit.g, lit.b)) > std::max(brightest.r, std::max(brightest.g, brightest.b)))
                brightest = lit;
            f.items.push_back(it);
        }
        e.itemCount = static_cast<std::uint32_t>(f.items.size()) - e.firstItem;
        e.glow = GlowOf(brightest);
        s.entries.push_back(e);
    }
    stats_.renderers = static_cast<int>(s.entries.size());

    // Cameras in depth order, equal depths by creation (a total order, so the sort needs no buffer).
    s.cameras.assign(RenderRegistry::cameras().begin(), RenderRegistry::cameras().end());
    std::sort(s.cameras.begin(), s.cameras.end(), [](Camera* a, Camera* b) {
        if (a->depth() != b->depth())
            return a->depth() < b->depth();
        return a->GetInstanceID() < b->GetInstanceID();
    });
    const Camera* mainCam = Camera::main();
    const Vector3 lightRef =
        mainCam ? mainCam->transform()->position()
                : (s.cameras.empty() ? Vector3::zero() : s.cameras.front()->transform()->position());

    // Lights: the shadow light first, other directional lights next, then the nearest local lights.
    auto rank = [&](const Light* l) {
        if (l->type == LightType::Directional)
            return l->shadows != LightShadows::None ? -2.0f : -1.0f;
        return (l->transform()->position() - lightRef).sqrMagnitude();
    };
    // Ranked once each; equal ranks keep the registry's order (the index breaks ties).
    const auto& live = RenderRegistry::lights();
    s.lightRanks.clear();
    for (std::size_t i = 0; i < live.size(); ++i) s.lightRanks.push_back({rank(live[i]), static_cast<int>(i)});
    std::sort(s.lightRanks.begin(), s.lightRanks.end());
    s.lights.clear();
    for (const auto& [r, i] : s.lightRanks) s.lights.push_back(live[static_cast<std::size_t>(i)]);
    const Light* shadowLight = nullptr;
    const bool cullLights = mainCam != nullptr;
    const Frustum mainView = cullLights ? Frustum::FromMatrix(mainCam->projectionMatrix() * mainCam->worldToCameraMatrix())
                                        : Frustum();
    for (Light* l : s.lights) {
        if (f.lights.size() >= static_cast<std::size_t>(kMaxFrameLights))
            break;
        if (l->intensity <= 0)
            continue;
        // A local light whose reach lies wholly outside the main view lights nothing seen there.
        if (cullLights && l->type != LightType::Directional &&
            !mainView.Intersects(Bounds(l->transform()->position(), Vector3::one() * (2 * l->range))))
            continue;
        LightData d;
        d.kind = static_cast<LightKind>(static_cast<int>(l->type));
        d.position = l->transform()->position();
        d.direction = l->transform()->forward();
        d.color = l->color * (l->type == LightType::Directional ? l->intensity * directionalLightScale : l->intensity);
        d.range = l->range;
        d.spotAngle = l->spotAngle;
        d.shadows = f.lights.empty() && l->type == LightType::Directional &&
                    l->shadows != LightShadows::None && f.shadowResolution > 0;
        if (d.shadows)
            shadowLight = l;
        f.lights.push_back(d);
    }

    // The sun in the sky sits where the main directional light comes from.
    for (const LightData& d : f.lights)
        if (d.kind == LightKind::Directional) {
            f.sky.toSun = -d.direction.normalized();
            break;
        }

    // Views.
    if (f.views.size() < s.cameras.size())
        f.views.resize(s.cameras.size());
    f.views.resize(s.cameras.size());
    for (std::size_t ci = 0; ci < s.cameras.size(); ++ci) {
        const Camera* cam = s.cameras[ci];
        ViewData& v = f.views[ci];
        const Transform* ct = cam->transform();
        v.view = cam->worldToCameraMatrix();
        v.projection = cam->projectionMatrix();
        v.position = ct->position();
        v.forward = ct->forward();
        v.pixelRect = cam->pixelRect();
        v.sky = cam->clearFlags() == CameraClearFlags::Skybox;
        v.clearColor = cam->clearFlags() == CameraClearFlags::SolidColor || v.sky;
        v.clearDepth = cam->clearFlags() != CameraClearFlags::Nothing;
        v.background = skyOverride ? skyColor : (v.sky ? f.sky.horizon : cam->backgroundColor());
        v.farClip = cam->effectiveFarClip();
        const Frustum fr = Frustum::FromMatrix(v.projection * v.view);
        const int mask = cam->cullingMask();

        for (const Entry& e : s.entries) {
            if (!(mask & e.layerBit) || !fr.Intersects(e.bounds))
                continue;
            if (current)
                e.renderer->MarkVisible(RenderRegistry::currentFrame());
            if (e.trail) {
                BuildTrail(*e.trail, now, v);
                continue;
            }
            for (std::uint32_t k = 0; k < e.itemCount; ++k) {
                const std::uint32_t idx = e.firstItem + k;
                DrawItem& it = f.items[idx];
                if (it.material && it.material->isTransparent()) {
                    it.sortDistance = (e.bounds.center - v.position).sqrMagnitude();
                    v.transparent.push_back(idx);
                } else if (it.material && it.material->terrainLayers()) {
                    v.terrain.push_back(idx);
                } else {
                    v.opaque.push_back(idx);
                }
            }
            stats_.drawItems += static_cast<int>(e.itemCount);
            for (std::uint32_t k = 0; k < e.itemCount; ++k) {
                const DrawItem& it = f.items[e.firstItem + k];
                stats_.triangles += static_cast<int>(it.mesh->GetTriangles(it.subMesh).size() / 3);
            }
        }
        std::sort(v.transparent.begin(), v.transparent.end(), [&](std::uint32_t a, std::uint32_t b) {
            return f.items[a].sortDistance > f.items[b].sortDistance;
        });

        const Vector3 right = ct->right(), up = ct->up();
        for (ParticleSystem* ps : RenderRegistry::particleSystems()) {
            if (ps->particles().empty() || !(mask & (1 << (ps->gameObject()->layer() & 31))))
                continue;
            if (!fr.Intersects(ParticleBounds(*ps)))
                continue;
            stats_.particles += ps->particleCount();
            BuildParticles(*ps, right, up, v);
        }
        // Lamp halos last, in one additive batch.
        EffectBatch glow;
        glow.first = static_cast<std::uint32_t>(v.effects.size());
        glow.shape = EffectShape::Glow;
        glow.additive = true;
        for (const Entry& e : s.entries)
            if (e.glow.a > 0 && (mask & e.layerBit) && fr.Intersects(e.bounds))
                BuildGlow(e, v.position, right, up, v);
        glow.count = static_cast<std::uint32_t>(v.effects.size()) - glow.first;
        if (glow.count) {
            v.effectBatches.push_back(glow);
            stats_.glows += static_cast<int>(glow.count / 6);
        }

        // Shadow map around the part of this view within the shadow distance.
        v.shadows = shadowLight != nullptr;
        if (v.shadows) {
            const float dist = std::min(QualitySettings::shadowDistance(), v.farClip);
            const float hy = dist * std::tan(cam->fieldOfView() * 0.5f * Mathf::Deg2Rad),
                        hx = hy * cam->aspect();
            const float radius = std::sqrt(dist * dist * 0.25f + hx * hx + hy * hy);
            const Vector3 centre = v.position + v.forward * (dist * 0.5f);
            const Vector3 dir = shadowLight->transform()->forward().normalized();
            const Quaternion rot =
                Quaternion::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up());
            // Pull the eye back so casters outside the view (a tall wall behind the camera) still cast.
            const float back = radius + 60.0f;
            const Matrix4x4 lightView = Matrix4x4::View(centre - dir * back, rot);
            const Matrix4x4 lightProj =
                Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.1f, back + radius);
            v.lightViewProjection = lightProj * lightView;
            const Frustum lf = Frustum::FromMatrix(v.lightViewProjection);
            for (const Entry& e : s.entries) {
                if (e.trail || !e.renderer->castShadows || !(mask & e.layerBit) || !lf.Intersects(e.bounds))
                    continue;
                for (std::uint32_t k = 0; k < e.itemCount; ++k) {
                    const DrawItem& it = f.items[e.firstItem + k];
                    if (it.material && it.material->isTransparent())
                        continue;
                    v.shadowCasters.push_back(e.firstItem + k);
                }
            }
            stats_.shadowCasters += static_cast<int>(v.shadowCasters.size());
        } else {
            v.lightViewProjection = Matrix4x4::identity();
        }
    }
    for (std::size_t i = 0; i < worldUsed_; ++i) f.worldLists.push_back(&worldLists_[i]);
    f.overlay = &overlay_;
}

// Headless with the null backend nothing reads the draw lists, so a frame only does what the game
// itself can observe: trails take their points and the renderers whose visibility is asked learn
// whether a camera sees them. The full frame (and the overlay) is built on demand when read.
void RenderSystem::MarkVisibility() {
    Scratch& s = *scratch_;
    const float now = Time::time();
    const auto& cams = RenderRegistry::cameras();
    s.views.clear();
    for (const Camera* cam : cams)
        s.views.push_back(Frustum::FromMatrix(cam->projectionMatrix() * cam->worldToCameraMatrix()));
    auto& views = RenderRegistry::headlessViews();
    views.clear();
    for (std::size_t ci = 0; ci < cams.size(); ++ci) views.push_back({&s.views[ci], cams[ci]->cullingMask()});
    for (Renderer* r : RenderRegistry::trails()) r->asTrailRenderer->Sample(now);
    for (Renderer* r : RenderRegistry::watchedRenderers()) {
        Bounds b;
        if (TrailRenderer* t = r->asTrailRenderer)
            b = t->bounds();
        else if (r->asMeshRenderer && r->asMeshRenderer->drawnMesh())
            b = r->bounds();
        else
            continue;
        const int bit = 1 << (r->gameObject()->layer() & 31);
        for (const RenderRegistry::View& v : views)
            if ((v.cullingMask & bit) && v.frustum->Intersects(b)) {
                r->MarkVisible(RenderRegistry::currentFrame());
                break;
            }
    }
}

void RenderSystem::CountVisible() {
    int visible = 0;
    for (const Entry& e : scratch_->entries)
        if (e.renderer->isVisible())
            ++visible;
    stats_.visible = visible;
}

void RenderSystem::BuildSkippedFrame() const {
    if (!frameSkipped_)
        return;
    auto* self = const_cast<RenderSystem*>(this);
    self->frameSkipped_ = false;
    self->Gather(/*current=*/false);
    self->CountVisible();
}

const RenderStats& RenderSystem::stats() const {
    BuildSkippedFrame();
    return stats_;
}

const RenderFrame& RenderSystem::lastFrame() const {
    BuildSkippedFrame();
    return frame_;
}

const DrawList2D& RenderSystem::lastOverlay() const {
    if (overlaySkipped_ && overlaySource_) {
        auto* self = const_cast<RenderSystem*>(this);
        self->overlaySkipped_ = false;
        overlaySource_(overlaySourceContext_, self->lastOverlay_);
    }
    return lastOverlay_;
}

bool RenderSystem::recordsOverlay() const {
    return !nullBackend_ || fullFrames_ || !overlaySource_;
}

void RenderSystem::SetOverlaySource(void (*draw)(void* context, DrawList2D& list), void* context) {
    overlaySource_ = draw;
    overlaySourceContext_ = context;
}

void RenderSystem::Render() {
    // Time deadlines allow a little slack: summed float frame times fall just short of round figures.
    const bool due = !shotPath_.empty() && (shotTime_ > 0.0 ? Time::time() >= shotTime_ - 1e-5
                                                            : (shotFrame_ <= 0 || Time::frameCount() >= shotFrame_));
    // Culling and the CPU-side effect geometry still run every frame, so what the captured frame
    // shows is exactly what a drawn run would show; only the backend's pixels are skipped.
    const bool draw = !drawCapturedOnly_ || due;
    RenderRegistry::BeginFrame();
    const bool skip = nullBackend_ && !fullFrames_;
    if (skip) {
        MarkVisibility();
    } else {
        RenderRegistry::headlessViews().clear();
        Gather(/*current=*/true);
        if (draw)
            backend_->Render(frame_);
    }
    RenderRegistry::EndFrame();
    frameSkipped_ = skip;
    overlaySkipped_ = !recordsOverlay();
    if (!skip)
        CountVisible();
    if (due)
        TakeScreenshot();
    if (draw && !nullBackend_)
        Application::SwapBuffers();
    lastOverlay_.Swap(overlay_);
    overlay_.Clear();
    for (std::size_t i = 0; i < worldUsed_; ++i) worldLists_[i].Clear();
    worldUsed_ = 0;
}

void RenderSystem::TakeScreenshot() {
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    shotOk_ = backend_->ReadPixels(px, w, h) && WritePng(shotPath_, px.data(), w, h);
    if (shotOk_)
        Log::Info("Screenshot written to {0}", shotPath_);
    else
        Log::Error("Screenshot could not be written to {0}", shotPath_);
    shotDone_ = true;
    shotPath_.clear();
}

bool WritePng(const std::string& path, const std::uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0)
        return false;
    // PNG rows run top-down; ours run bottom-up. Flip by starting at the last row with a negative stride.
    const int stride = width * 4;
    const std::uint8_t* last = rgba + static_cast<std::size_t>(height - 1) * stride;
    return stbi_write_png(path.c_str(), width, height, 4, last, -stride) != 0;
}

}  // namespace engine
