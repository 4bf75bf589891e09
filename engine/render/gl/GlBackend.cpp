/*
 * Draws a RenderFrame with OpenGL and can read the picture back. The constructor links the
 * programs and records the vertex layouts; Render then takes the views in turn through shadow map,
 * sky, solid items, terrain, blended items, effects and world lists, resolves multisampling and
 * lays the overlay on top. Meshes and textures are uploaded when first drawn, cached by id,
 * refreshed when their version changes and dropped after a spell without use. The passes rely on
 * GL state set by Render and by each other, so their order matters. A GL context must be current
 * throughout, destruction included.
 */
#include "engine/render/gl/GlBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/render/gl/GlTerrainShaders.h"

namespace engine {

namespace {

// Drop GPU copies nobody drew for this many frames (their Mesh or Texture is most likely gone).
constexpr std::uint64_t kEvictAfterFrames = 240;

// Returns 0 after logging the driver's message when the source does not compile; GL gives no real
// shader that name, so Link can test for it.
GLuint Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("shader compile failed: {0}", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vs, const char* fs) {
    // Both stages are compiled before either is checked, so errors in both reach the log in one
    // run.
    GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f)
        return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are merely marked for deletion here; GL frees them together with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error("shader link failed: {0}", log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The GL copy of one mesh. Its sub-meshes share a single index buffer and are told apart by their
// (first, count) ranges.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    std::uint32_t version = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> subMeshes;  // first index, count
    // indexType and indexBytes must change together: Draw reads indices by the one and steps to
    // the first of them by the other.
    GLenum indexType = GL_UNSIGNED_INT;
    std::uint32_t indexBytes = 4;
    std::uint64_t lastUsed = 0;

    void Draw(std::uint32_t first, std::uint32_t count) const {
        // The vertex array brings back both the attribute layout and the index buffer, so nothing
        // else needs binding.
        glBindVertexArray(vao);
        // With an index buffer bound the last argument is a byte offset, not an address: first =
        // 300 with two-byte indices starts at byte 600.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), indexType,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * indexBytes));
    }
};

// One vertex as the GPU holds it: position in floats, the normal as signed 16-bit fractions, texture
// coordinates in floats and the colour in half floats (so colours above one, which some lamps use,
// keep their value): 36 bytes instead of the 48 of twelve floats.
struct PackedVertex {
    float position[3];
    // The fourth value is padding, written as 0, which keeps uv on a four-byte boundary.
    std::int16_t normal[4];
    float uv[2];
    std::uint16_t color[4];
};
// 12 + 8 + 8 + 8 bytes. Hidden padding or a new field stops the build here.
static_assert(sizeof(PackedVertex) == 36);

// Maps -1…1 to -32767…32767, which GL's normalised shorts turn back into -1…1. The clamp comes
// first because a component beyond that range would overflow sixteen bits and could flip its sign.
std::int16_t Snorm16(float v) {
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

// IEEE half from float, rounded to nearest; out-of-range values become infinity, tiny ones zero.
std::uint16_t Half(float f) {
    // Copies the bits out; a pointer cast would break the aliasing rules.
    std::uint32_t x = 0;
    std::memcpy(&x, &f, sizeof x);
    // Moves the sign from bit 31 to bit 15. The rest of the conversion works on the magnitude and
    // puts the sign back at the end.
    const std::uint32_t sign = (x >> 16) & 0x8000u;
    const std::uint32_t absx = x & 0x7fffffffu;
    // A NaN keeps a mantissa bit set (0x200), otherwise it would turn into an infinity.
    if (absx >= 0x7f800000u)  // inf or NaN
        return static_cast<std::uint16_t>(sign | 0x7c00u | (absx > 0x7f800000u ? 0x200u : 0u));
    // 0x477ff000 is 65520, halfway between 65504, the largest half, and 65536, the next step. The
    // tie goes to the even side, which is infinity.
    if (absx >= 0x477ff000u)  // rounds above the largest half
        return static_cast<std::uint16_t>(sign | 0x7c00u);
    if (absx < 0x38800000u) {  // below the smallest normal half: a subnormal or zero
        // Below 2^-25, which is half of the smallest subnormal, the nearest half is zero. 2^-25
        // itself goes on to the rounding below, ties, and ends at zero as well.
        if (absx < 0x33000000u)
            return static_cast<std::uint16_t>(sign);
        // Puts back the leading 1 that a float leaves out, since a subnormal half has no implied
        // one.
        const std::uint32_t mant = (absx & 0x7fffffu) | 0x800000u;
        // Turns the value into a count of 2^-24 steps. For 2^-15 the stored exponent is 112, so
        // the shift is 14 and 0x800000 >> 14 = 512 steps, which is 2^-15 again.
        const auto shift = static_cast<std::uint32_t>(126 - static_cast<int>(absx >> 23));  // 14 … 24
        const std::uint32_t half = mant >> shift;
        const std::uint32_t rest = mant & ((1u << shift) - 1u), mid = 1u << (shift - 1u);
        // Rounds to nearest, ties to even. A carry from 1023 to 1024 is right as it stands, since
        // that bit pattern is the smallest normal half.
        return static_cast<std::uint16_t>(sign | (half + (rest > mid || (rest == mid && (half & 1u)) ? 1u : 0u)));
    }
    // Takes 112 off the exponent field in place. 1.0 is 0x3f800000, which becomes 0x07800000 and,
    // shifted by 13, 0x3c00: 1.0 as a half.
    const std::uint32_t rebased = absx - 0x38000000u;  // exponent from 127 to 15 bias
    const std::uint32_t half = rebased >> 13, rest = rebased & 0x1fffu;
    // The 13 dropped bits decide the rounding, with 0x1000 as the midpoint. 1 + 2^-11 lies exactly
    // on it and 0x3c00 is even, so it stays 1.0. A carry out of the mantissa raises the exponent,
    // as it should.
    return static_cast<std::uint16_t>(sign | (half + (rest > 0x1000u || (rest == 0x1000u && (half & 1u)) ? 1u : 0u)));
}

// The GL copy of one Texture2D. The anisotropy is kept beside the version because it follows the
// frame's settings and can change while the image does not.
struct GpuTexture {
    GLuint tex = 0;
    std::uint32_t version = 0;
    int anisotropy = 0;
    std::uint64_t lastUsed = 0;
};

// glUniform calls act on the program in use, so p must be the one last given to glUseProgram. A
// name the program lacks gives location -1, which GL ignores without an error. The matrix goes
// over untransposed, that is, column by column.
void Uniform(GLuint p, const char* n, const Matrix4x4& m) {
    glUniformMatrix4fv(glGetUniformLocation(p, n), 1, GL_FALSE, m.m);
}
void Uniform(GLuint p, const char* n, Vector3 v) {
    glUniform3f(glGetUniformLocation(p, n), v.x, v.y, v.z);
}
void Uniform(GLuint p, const char* n, int v) {
    glUniform1i(glGetUniformLocation(p, n), v);
}

}  // namespace

// The GL names and caches behind the backend. A name of 0 means the object does not exist yet; the
// shadow map and the multisampled target are made by the first frame that needs them.
struct GlBackend::Impl {
    GLuint lit = 0, depth = 0, effect = 0, flat = 0, sky = 0;
    GLuint terrain = 0;
    GLuint skyVao = 0;
    float maxAnisotropy = 1;
    // Without anisotropic filtering a slanted road drops to blurred mip levels a few metres out; a
    // sharper pick of level on lit surfaces keeps its grain for a fraction of the cost.
    float lodBias = 0;
    // What the current frame asks for; Texture limits it to 1…maxAnisotropy where it is used.
    int anisotropy = 1;
    // One white texel, bound wherever there is no texture.
    GLuint white = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    // The size the shadow texture was last allocated with, which also gives the shaders their
    // texel step.
    int shadowSize = 0;
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    int msW = 0, msH = 0, msSamples = 0;
    GLuint effectVao = 0, effectVbo = 0;
    GLuint flatVao = 0, flatVbo = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    // Keyed by id rather than by address: texture ids are not handed out twice, so a new texture
    // placed where an old one lived cannot pick up its GPU copy.
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    // Counts rendered frames. Uses are stamped with it and Evict measures age against it.
    std::uint64_t frame = 0;
    int maxSamples = 0;
    // Size of the last frame drawn; 0 until then, which ReadPixels takes as nothing to read.
    int lastW = 0, lastH = 0;

    GpuMesh* Upload(const Mesh& m);
    GLuint Texture(const Texture2D* t);
    void EnsureShadowMap(int size);
    void EnsureMsaa(int w, int h, int samples);
    void DrawSky(const RenderFrame& f, const ViewData& v);
    void DrawShadows(const RenderFrame& f, const ViewData& v);
    void DrawItems(const RenderFrame& f, const ViewData& v, const std::vector<std::uint32_t>& list);
    void DrawTerrain(const RenderFrame& f, const ViewData& v);
    void DrawEffects(const ViewData& v);
    void DrawList(const DrawList2D& list, const Matrix4x4& mvp, int screenH, bool depthTest);
    void Evict();
};

// Returns the GPU copy of a mesh, filling it when it is new or its version has moved on. The
// pointer leads into the map, whose elements stay put when others are inserted, so it holds until
// Evict erases the entry at the end of a frame.
GpuMesh* GlBackend::Impl::Upload(const Mesh& m) {
    GpuMesh& g = meshes[m.id()];
    // Stamped before the early return, so a mesh that needs no upload still counts as used.
    g.lastUsed = frame;
    if (g.vao && g.version == m.version())
        return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    const auto& pos = m.vertices();
    const auto& nrm = m.normals();
    const auto& uv = m.uv();
    const auto& col = m.colors();
    // The position count rules: a normal, uv or colour array of another length is treated as
    // missing, so none is read past its end.
    const std::size_t n = pos.size();
    // Interleaved. Missing arrays read as up, zero and white.
    std::vector<PackedVertex> data(n);
    for (std::size_t i = 0; i < n; ++i) {
        PackedVertex& d = data[i];
        d.position[0] = pos[i].x;
        d.position[1] = pos[i].y;
        d.position[2] = pos[i].z;
        const Vector3 nn = nrm.size() == n ? nrm[i] : Vector3::up();
        d.normal[0] = Snorm16(nn.x);
        d.normal[1] = Snorm16(nn.y);
        d.normal[2] = Snorm16(nn.z);
        d.normal[3] = 0;
        const Vector2 t = uv.size() == n ? uv[i] : Vector2::zero();
        d.uv[0] = t.x;
        d.uv[1] = t.y;
        const Color c = col.size() == n ? col[i] : Color::white();
        d.color[0] = Half(c.r);
        d.color[1] = Half(c.g);
        d.color[2] = Half(c.b);
        d.color[3] = Half(c.a);
    }
    // Two bytes an index where every vertex is within reach of them, as nearly all meshes are.
    const bool shortIndices = n <= 65536;
    std::vector<std::uint32_t> idx;
    // Cleared because a changed mesh comes through here again with its old ranges still in place.
    // Two sub-meshes of 6 and 12 indices give the ranges (0, 6) and (6, 12).
    g.subMeshes.clear();
    for (int s = 0; s < m.subMeshCount(); ++s) {
        const auto& tris = m.GetTriangles(s);
        g.subMeshes.emplace_back(static_cast<std::uint32_t>(idx.size()),
                                 static_cast<std::uint32_t>(tris.size()));
        for (int i : tris) idx.push_back(static_cast<std::uint32_t>(i));
    }
    g.indexType = shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    g.indexBytes = shortIndices ? 2 : 4;
    // Bound before the index buffer, because that binding is stored in the current vertex array
    // and would otherwise land in another one.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    // Replaces the whole storage, so a mesh that grew or shrank needs no separate path.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(PackedVertex)), data.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    if (shortIndices) {
        const std::vector<std::uint16_t> shorts(idx.begin(), idx.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shorts.size() * 2), shorts.data(),
                     GL_DYNAMIC_DRAW);
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                     GL_DYNAMIC_DRAW);
    }
    const GLsizei stride = sizeof(PackedVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(PackedVertex, position)));
    glEnableVertexAttribArray(1);
    // GL_TRUE has GL scale the shorts back to -1…1; three of the four stored values are read.
    glVertexAttribPointer(1, 3, GL_SHORT, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_HALF_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(PackedVertex, color)));
    glBindVertexArray(0);
    // Recorded once the buffers match the mesh, so the next call with the same version returns
    // early.
    g.version = m.version();
    m.NoteUploaded();
    return &g;
}

// Returns the GL name for a texture, uploading it if needed; null gives the white texel. An upload
// leaves the texture bound to the active unit, so callers make unit 0 active first, lest it
// replace the shadow map on unit 1, and then bind the result themselves.
GLuint GlBackend::Impl::Texture(const Texture2D* t) {
    if (!t)
        return white;
    GpuTexture& g = textures[t->id()];
    g.lastUsed = frame;
    if (g.tex && g.version == t->version()) {
        // When nothing but the frame's anisotropy changed, a sampling parameter is updated and the
        // image is not sent again. Point-filtered textures take no part in this.
        if (g.anisotropy != anisotropy && t->filterMode() != FilterMode::Point) {
            glBindTexture(GL_TEXTURE_2D, g.tex);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                            std::clamp(static_cast<float>(anisotropy), 1.0f, maxAnisotropy));
            g.anisotropy = anisotropy;
        }
        return g.tex;
    }
    // A change of filter raises the version too, so it ends in a full upload here, for which
    // data() decodes a released file texture again.
    if (!g.tex)
        glGenTextures(1, &g.tex);
    glBindTexture(GL_TEXTURE_2D, g.tex);
    // Rows are packed without gaps. GL's default of 4 would expect 8 bytes for a one-byte row 5
    // texels wide and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (t->format() == TextureFormat::Alpha8) {
        // One red byte per texel, read by every shader as white with that alpha.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t->width(), t->height(), 0, GL_RED, GL_UNSIGNED_BYTE, t->data());
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->data());
        const GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    // The driver holds its own copy now; a texture read from a file lets its CPU copy go.
    t->ReleaseReloadablePixels();
    const bool point = t->filterMode() == FilterMode::Point;
    // Must follow the upload, as the smaller levels are computed from the one just sent; a new
    // image would otherwise keep its old mipmaps.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Roads seen at a low angle stay sharp into the distance instead of blurring to grey.
    if (maxAnisotropy > 1.0f && !point)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        std::clamp(static_cast<float>(anisotropy), 1.0f, maxAnisotropy));

    g.anisotropy = anisotropy;
    g.version = t->version();
    return g.tex;
}

// Makes the shadow map on first use and gives it new storage when the size changes, under the same
// names. It leaves framebuffer 0 bound, so the caller has to bind its target afterwards.
void GlBackend::Impl::EnsureShadowMap(int size) {
    if (shadowTex && shadowSize == size)
        return;
    if (!shadowFbo)
        glGenFramebuffers(1, &shadowFbo);
    if (!shadowTex)
        glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    // Sixteen bits of depth: the light's box is a couple of hundred metres deep at most, so a step is
    // a few millimetres, far below what the polygon offset already pushes casters back by; the map
    // takes half the memory of a 24-bit one (which is stored in 32 bits), 8 MB instead of 16 at 2048².
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Lookups past the border read the edge texel; repeating would bring in shadows from the
    // opposite side of the map.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling compares instead of returning depth: it gives 1 where the reference is no farther
    // than the stored caster, 0 where it lies behind.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // The framebuffer holds depth alone, so GL is told that there is no colour to write or read.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize = size;
}

// Keeps one multisampled target, with new storage whenever the window size or sample count
// changes. Colour and depth must have the same number of samples or the framebuffer is incomplete.
// Framebuffer 0 is bound on return.
void GlBackend::Impl::EnsureMsaa(int w, int h, int samples) {
    if (msFbo && msW == w && msH == h && msSamples == samples)
        return;
    if (!msFbo) {
        glGenFramebuffers(1, &msFbo);
        glGenRenderbuffers(1, &msColor);
        glGenRenderbuffers(1, &msDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, msColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    msW = w;
    msH = h;
    msSamples = samples;
}

void GlBackend::Impl::DrawSky(const RenderFrame& f, const ViewData& v) {
    const SkyData& s = f.sky;
    glUseProgram(sky);
    Uniform(sky, "uInvViewProj", (v.projection * v.view).inverse());
    Uniform(sky, "uZenith", Vector3(s.zenith.r, s.zenith.g, s.zenith.b));
    Uniform(sky, "uHorizon", Vector3(s.horizon.r, s.horizon.g, s.horizon.b));
    Uniform(sky, "uGround", Vector3(s.ground.r, s.ground.g, s.ground.b));
    Uniform(sky, "uHills", Vector3(s.hills.r, s.hills.g, s.hills.b));
    Uniform(sky, "uToSun", s.toSun);
    Uniform(sky, "uSun", Vector3(s.sun.r, s.sun.g, s.sun.b));
    glUniform1f(glGetUniformLocation(sky, "uSunSize"), s.sunSize);
    glUniform1f(glGetUniformLocation(sky, "uCloudCover"), s.cloudCover);
    glUniform1f(glGetUniformLocation(sky, "uHillHeight"), s.hillHeight);
    glUniform1f(glGetUniformLocation(sky, "uStars"), s.stars);
    Uniform(sky, "uCloudOctaves", f.cloudOctaves);
    // The sky neither tests nor writes depth, so whatever is drawn later covers it. Render turns
    // testing and culling back on after this pass.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Render does not set the mask again before the solid items, so it has to be back on here.
    glDepthMask(GL_TRUE);
}

// Fills the shadow map with the depth of this view's casters as the light sees them. It changes
// the framebuffer and viewport and leaves both that way; Render sets them again.
void GlBackend::Impl::DrawShadows(const RenderFrame& f, const ViewData& v) {
    EnsureShadowMap(f.shadowResolution);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    // glClear obeys both the scissor box and the depth mask, so these are set before it.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both faces: open meshes (ground planes, glass) must cast too; the offset hides acne.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The first number grows with the slope of the surface, the second is a constant count of
    // depth steps; together they push casters away from the light.
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(depth);
    for (std::uint32_t i : v.shadowCasters) {
        const DrawItem& it = f.items[i];
        GpuMesh* g = Upload(*it.mesh);
        // An item may name a sub-mesh its mesh does not have; it is skipped rather than read past
        // the end of the ranges.
        if (it.subMesh >= static_cast<int>(g->subMeshes.size()))
            continue;
        auto [first, count] = g->subMeshes[static_cast<std::size_t>(it.subMesh)];
        if (!count)
            continue;
        Uniform(depth, "uMvp", v.lightViewProjection * it.model);
        g->Draw(first, count);
    }
    // Left on, the offset would shift the visible surfaces as well.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws the listed items, in list order, with the lit program. It serves both solid and
// see-through items: blending, culling and depth writes are whatever Render set beforehand.
void GlBackend::Impl::DrawItems(const RenderFrame& f, const ViewData& v,
                                const std::vector<std::uint32_t>& list) {
    if (list.empty())
        return;
    glUseProgram(lit);
    const Matrix4x4 vp = v.projection * v.view;
    Uniform(lit, "uViewProj", vp);
    Uniform(lit, "uLightViewProj", v.lightViewProjection);
    Uniform(lit, "uCamPos", v.position);
    Uniform(lit, "uAmbient", Vector3(f.ambient.r, f.ambient.g, f.ambient.b));
    // Fog fades towards the view's background colour and is complete at the far clip distance.
    Uniform(lit, "uFogColor", Vector3(v.background.r, v.background.g, v.background.b));
    // Under a sky the air hazes from a third of the way out; a flat background only hides the far cut.
    glUniform2f(glGetUniformLocation(lit, "uFog"), v.farClip * (v.sky ? 0.3f : 0.8f), v.farClip);
    Uniform(lit, "uSkyZenith", Vector3(f.sky.zenith.r, f.sky.zenith.g, f.sky.zenith.b));
    Uniform(lit, "uSkyHorizon", Vector3(f.sky.horizon.r, f.sky.horizon.g, f.sky.horizon.b));
    Uniform(lit, "uSkyGround", Vector3(f.sky.ground.r, f.sky.ground.g, f.sky.ground.b));
    // Lights past the limit are left out, so their order in the frame decides which ones count.
    const int n = std::min<int>(kMaxFrameLights, static_cast<int>(f.lights.size()));
    Uniform(lit, "uLightCount", n);
    // Four floats a light, the fourth carrying an extra: the kind beside the position, the range
    // beside the colour and the cone's cosine beside the direction.
    float pos[kMaxFrameLights * 4], col[kMaxFrameLights * 4], dir[kMaxFrameLights * 4];
    for (int i = 0; i < n; ++i) {
        const LightData& l = f.lights[static_cast<std::size_t>(i)];
        pos[i * 4 + 0] = l.position.x;
        pos[i * 4 + 1] = l.position.y;
        pos[i * 4 + 2] = l.position.z;
        pos[i * 4 + 3] = static_cast<float>(static_cast<int>(l.kind));
        col[i * 4 + 0] = l.color.r;
        col[i * 4 + 1] = l.color.g;
        col[i * 4 + 2] = l.color.b;
        col[i * 4 + 3] = l.range;
        Vector3 d = l.direction.normalized();
        dir[i * 4 + 0] = d.x;
        dir[i * 4 + 1] = d.y;
        dir[i * 4 + 2] = d.z;
        // The angle spans the whole cone, so half of it is measured from the axis: 60 degrees
        // gives cos 30° = 0.866.
        dir[i * 4 + 3] = std::cos(l.spotAngle * 0.5f * Mathf::Deg2Rad);
    }
    // With no lights the arrays are uninitialised, and the count of 0 is already set.
    if (n) {
        glUniform4fv(glGetUniformLocation(lit, "uLightPos"), n, pos);
        glUniform4fv(glGetUniformLocation(lit, "uLightColor"), n, col);
        glUniform4fv(glGetUniformLocation(lit, "uLightDir"), n, dir);
    }
    Uniform(lit, "uTex", 0);
    Uniform(lit, "uShadowMap", 1);
    // The shadow map goes on unit 1. Unit 0 is made active again right after, because the loop
    // binds its textures there, uploads included.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, v.shadows ? shadowTex : 0);
    glActiveTexture(GL_TEXTURE0);
    if (v.shadows)
        glUniform2f(glGetUniformLocation(lit, "uShadowTexel"), 1.0f / shadowSize, 1.0f / shadowSize);
    Uniform(lit, "uShadowTaps", f.shadowTaps);
    glUniform1f(glGetUniformLocation(lit, "uLodBias"), lodBias);
    // Looked up once, since these are set anew for each item in the loop.
    const GLint locModel = glGetUniformLocation(lit, "uModel");
    const GLint locNormal = glGetUniformLocation(lit, "uNormalMat");
    const GLint locColor = glGetUniformLocation(lit, "uColor");
    const GLint locEmission = glGetUniformLocation(lit, "uEmission");
    const GLint locSmooth = glGetUniformLocation(lit, "uSmoothness");
    const GLint locShadowOn = glGetUniformLocation(lit, "uShadowOn");
    const GLint locTexScale = glGetUniformLocation(lit, "uTexScale");
    const GLint locClearCoat = glGetUniformLocation(lit, "uClearCoat");
    for (std::uint32_t i : list) {
        const DrawItem& it = f.items[i];
        GpuMesh* g = Upload(*it.mesh);
        if (it.subMesh >= static_cast<int>(g->subMeshes.size()))
            continue;
        auto [first, count] = g->subMeshes[static_cast<std::size_t>(it.subMesh)];
        if (!count)
            continue;
        glUniformMatrix4fv(locModel, 1, GL_FALSE, it.model.m);
        // Normals go through the inverse transpose so non-uniform scale keeps them perpendicular.
        const Matrix4x4 nm = it.model.inverse().transpose();
        // The upper 3×3 of a column-major 4×4: the fourth entry of each column (3, 7, 11) and the
        // whole last column are left out.
        const float n3[9] = {nm.m[0], nm.m[1], nm.m[2], nm.m[4], nm.m[5],
                             nm.m[6], nm.m[8], nm.m[9], nm.m[10]};
        glUniformMatrix3fv(locNormal, 1, GL_FALSE, n3);
        const Material* mat = it.material;
        // An item without a material shows up in magenta.
        const Color c = mat ? mat->color() : Color(1, 0, 1, 1);
        // An emission set on the item wins over the material's, so one object can glow without
        // changing a shared material.
        const Color e = it.overrideEmission ? it.emission : (mat ? mat->emissionColor() : Color::black());
        glUniform4f(locColor, c.r, c.g, c.b, c.a);
        glUniform3f(locEmission, e.r, e.g, e.b);
        glUniform1f(locSmooth, mat ? mat->smoothness() : 0.3f);
        glUniform1f(locTexScale, mat ? mat->textureScale() : 0.0f);
        glUniform1f(locClearCoat, mat ? mat->clearCoat() : 0.0f);
        // Shadows need both a view that has them and an item that accepts them.
        glUniform1i(locShadowOn, v.shadows && it.receiveShadows ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, Texture(mat ? mat->mainTexture().get() : nullptr));
        g->Draw(first, count);
    }
}

// Terrains: the same lights, shadow and fog as DrawItems, with the layer colours blended by the splat.
void GlBackend::Impl::DrawTerrain(const RenderFrame& f, const ViewData& v) {
    if (v.terrain.empty())
        return;
    const GLuint p = terrain;
    glUseProgram(p);
    Uniform(p, "uViewProj", v.projection * v.view);
    Uniform(p, "uLightViewProj", v.lightViewProjection);
    Uniform(p, "uCamPos", v.position);
    Uniform(p, "uAmbient", Vector3(f.ambient.r, f.ambient.g, f.ambient.b));
    Uniform(p, "uFogColor", Vector3(v.background.r, v.background.g, v.background.b));
    glUniform2f(glGetUniformLocation(p, "uFog"), v.farClip * 0.8f, v.farClip);
    // The limit of 8 and the arrays of 32 floats belong together, at four floats a light; raise
    // one and the other must follow.
    const int n = std::min<int>(8, static_cast<int>(f.lights.size()));
    Uniform(p, "uLightCount", n);
    float pos[32], col[32], dir[32];
    for (int i = 0; i < n; ++i) {
        const LightData& l = f.lights[static_cast<std::size_t>(i)];
        const Vector3 d = l.direction.normalized();
        // The same packing as in DrawItems, with the extra value in fourth place.
        const float pv[4] = {l.position.x, l.position.y, l.position.z, static_cast<float>(static_cast<int>(l.kind))};
        const float cv[4] = {l.color.r, l.color.g, l.color.b, l.range};
        const float dv[4] = {d.x, d.y, d.z, std::cos(l.spotAngle * 0.5f * Mathf::Deg2Rad)};
        std::memcpy(pos + i * 4, pv, sizeof pv);
        std::memcpy(col + i * 4, cv, sizeof cv);
        std::memcpy(dir + i * 4, dv, sizeof dv);
    }
    if (n) {
        glUniform4fv(glGetUniformLocation(p, "uLightPos"), n, pos);
        glUniform4fv(glGetUniformLocation(p, "uLightColor"), n, col);
        glUniform4fv(glGetUniformLocation(p, "uLightDir"), n, dir);
    }
    Uniform(p, "uSplat", 0);
    Uniform(p, "uShadowMap", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, v.shadows ? shadowTex : 0);
    glActiveTexture(GL_TEXTURE0);
    if (v.shadows)
        glUniform2f(glGetUniformLocation(p, "uShadowTexel"), 1.0f / shadowSize, 1.0f / shadowSize);
    for (std::uint32_t i : v.terrain) {
        const DrawItem& it = f.items[i];
        // The bare pointer is good as long as the material holds on to its layers. An item without
        // layers is skipped below.
        const TerrainLayers* layers = it.material ? it.material->terrainLayers().get() : nullptr;
        GpuMesh* g = Upload(*it.mesh);
        if (!layers || it.subMesh >= static_cast<int>(g->subMeshes.size()))
            continue;
        auto [first, count] = g->subMeshes[static_cast<std::size_t>(it.subMesh)];
        if (!count)
            continue;
        glUniformMatrix4fv(glGetUniformLocation(p, "uModel"), 1, GL_FALSE, it.model.m);
        const Matrix4x4 nm = it.model.inverse().transpose();
        const float n3[9] = {nm.m[0], nm.m[1], nm.m[2], nm.m[4], nm.m[5], nm.m[6], nm.m[8], nm.m[9], nm.m[10]};
        glUniformMatrix3fv(glGetUniformLocation(p, "uNormalMat"), 1, GL_FALSE, n3);
        // Size and contrast alternate in one array: layer 2 has its size in detail[4] and its
        // contrast in detail[5]. All four slots are sent, and uLayerCount says how many are in
        // use.
        float colors[16], detail[8];
        for (int l = 0; l < TerrainLayers::kMaxLayers; ++l) {
            const Color c = layers->colors[static_cast<std::size_t>(l)];
            const float cv[4] = {c.r, c.g, c.b, c.a};
            std::memcpy(colors + l * 4, cv, sizeof cv);
            detail[l * 2] = layers->detail[static_cast<std::size_t>(l)];
            detail[l * 2 + 1] = layers->contrast[static_cast<std::size_t>(l)];
        }
        // Kept within 1…4 so the count cannot run past the arrays.
        Uniform(p, "uLayerCount", std::clamp(layers->count, 1, TerrainLayers::kMaxLayers));
        glUniform4fv(glGetUniformLocation(p, "uLayerColor"), TerrainLayers::kMaxLayers, colors);
        glUniform2fv(glGetUniformLocation(p, "uLayerDetail"), TerrainLayers::kMaxLayers, detail);
        const Texture2D* splat = layers->splat.get();
        // The step of one texel in uv, 1/64 for a map 64 wide. Without a splat the white texture
        // is bound instead, and it is one texel in size, hence 1.0.
        glUniform2f(glGetUniformLocation(p, "uSplatTexel"), splat ? 1.0f / splat->width() : 1.0f,
                    splat ? 1.0f / splat->height() : 1.0f);
        glUniform1i(glGetUniformLocation(p, "uShadowOn"), v.shadows && it.receiveShadows ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, Texture(splat));
        g->Draw(first, count);
    }
}

// Sends the view's effect vertices in one go and draws the batches as ranges of them, in their
// given order. Blending is already on and depth writes are off when Render calls it.
void GlBackend::Impl::DrawEffects(const ViewData& v) {
    if (v.effects.empty())
        return;
    glUseProgram(effect);
    Uniform(effect, "uViewProj", v.projection * v.view);
    glBindVertexArray(effectVao);
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.effects.size() * sizeof(EffectVertex)),
                 v.effects.data(), GL_STREAM_DRAW);
    for (const EffectBatch& b : v.effectBatches) {
        Uniform(effect, "uShape", static_cast<int>(b.shape));
        // Additive batches add their light to the picture and leave the target's alpha alone; the
        // others cover what lies behind by their own alpha.
        if (b.additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    }
    // Puts the usual blending back for the world lists, which are drawn next and do not set it
    // themselves.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Draws a 2D list either in the world, tested against depth, or flat over the window. The list is
// uploaded whole, then drawn command by command so that later shapes lie over earlier ones.
void GlBackend::Impl::DrawList(const DrawList2D& list, const Matrix4x4& mvp, int screenH, bool depthTest) {
    if (list.empty())
        return;
    glUseProgram(flat);
    Uniform(flat, "uMvp", mvp);
    Uniform(flat, "uTex", 0);
    glBindVertexArray(flatVao);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices().size() * sizeof(Vertex2D)),
                 list.vertices().data(), GL_STREAM_DRAW);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    for (const auto& c : list.commands()) {
        if (!c.vertexCount)
            continue;
        // Scissor boxes are in window pixels, which mean nothing for a list placed in the world,
        // so clipping applies to the flat case.
        if (c.clipped && !depthTest) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(std::floor(c.clip.x)), static_cast<GLint>(std::floor(c.clip.y)),
                      static_cast<GLsizei>(std::ceil(c.clip.width)),
                      static_cast<GLsizei>(std::ceil(c.clip.height)));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // A command without a texture gets the white texel, so one program serves both textured
        // and plain shapes.
        glBindTexture(GL_TEXTURE_2D, Texture(c.texture));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(c.firstVertex), static_cast<GLsizei>(c.vertexCount));
    }
    // A scissor left on by the last command would also cut later clears and draws.
    glDisable(GL_SCISSOR_TEST);
    (void)screenH;
}

// Deletes GPU copies by age, since nothing here is told when a mesh or texture dies. One last
// drawn in frame 100 goes in frame 341, when 241 exceeds the limit of 240. If it is drawn again
// after that, it is simply uploaded anew.
void GlBackend::Impl::Evict() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (frame - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            // erase returns the next element; stepping on from the erased one would be invalid.
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (frame - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteTextures(1, &it->second.tex);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Needs a current GL context and leaves behind what later frames reuse: programs, the white texel
// and the vertex layouts. A failed program does not throw; it clears ok_.
GlBackend::GlBackend() : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.lit = Link(gl::kLitVertex, gl::kLitFragment);
    d.depth = Link(gl::kDepthVertex, gl::kDepthFragment);
    d.effect = Link(gl::kEffectVertex, gl::kEffectFragment);
    d.flat = Link(gl::kFlatVertex, gl::kFlatFragment);
    d.terrain = Link(gl::kTerrainVertex, gl::kTerrainFragment);
    d.sky = Link(gl::kSkyVertex, gl::kSkyFragment);
    // One missing program is enough to turn Render and ReadPixels into no-ops.
    ok_ = d.lit && d.depth && d.effect && d.flat && d.terrain && d.sky;
    // Core profiles refuse to draw without a vertex array, even when no attribute is read.
    glGenVertexArrays(1, &d.skyVao);  // the sky's triangle comes from gl_VertexID alone
    // Without the extension maxAnisotropy stays at 1, and Texture then leaves the parameter
    // untouched on upload.
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &d.maxAnisotropy);
    glGetIntegerv(GL_MAX_SAMPLES, &d.maxSamples);
    // A software rasteriser filters anisotropically on the CPU: each doubling costs about as much
    // again, and some views (the cockpit, a leaning bike, thick smoke) fell into a path where a single
    // frame took minutes. There textures take plain trilinear filtering and multisampling, which
    // doubles the work per pixel for edges that barely show, stays off.
    if (const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"))) {
        d.maxAnisotropy = 1.0f;
        // A negative bias picks a sharper mip level, here by one step, to make up for the missing
        // anisotropic filtering.
        d.lodBias = -1.0f;
        // Render takes the smaller of this and the requested samples, so 0 sends it straight to
        // the window.
        d.maxSamples = 0;
        Log::Info("Software renderer ({0}): no anisotropic filtering, no multisampling", renderer);
    }

    glGenTextures(1, &d.white);
    glBindTexture(GL_TEXTURE_2D, d.white);
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // GL's default filter expects mipmaps, and a texture without them counts as incomplete and
    // does not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &d.effectVao);
    glGenBuffers(1, &d.effectVbo);
    // The layout is recorded once. Drawing later replaces the buffer's contents under the same
    // name, so these pointers stay right.
    glBindVertexArray(d.effectVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.effectVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                          reinterpret_cast<void*>(offsetof(EffectVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                          reinterpret_cast<void*>(offsetof(EffectVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                          reinterpret_cast<void*>(offsetof(EffectVertex, color)));

    glGenVertexArrays(1, &d.flatVao);
    glGenBuffers(1, &d.flatVbo);
    glBindVertexArray(d.flatVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.flatVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, color)));
    // Unbound so that later index buffer bindings do not end up in the 2D layout.
    glBindVertexArray(0);
}

// Frees the GL objects by name, so the context they were made in must still be current.
GlBackend::~GlBackend() {
    Impl& d = *impl_;
    for (auto& [id, g] : d.meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
    }
    for (auto& [id, t] : d.textures) glDeleteTextures(1, &t.tex);
    glDeleteVertexArrays(1, &d.skyVao);
    GLuint progs[] = {d.lit, d.depth, d.effect, d.flat, d.terrain, d.sky};
    // A program that failed to link is 0 and has nothing to delete.
    for (GLuint p : progs)
        if (p)
            glDeleteProgram(p);
    glDeleteTextures(1, &d.white);
    if (d.shadowTex)
        glDeleteTextures(1, &d.shadowTex);
    if (d.shadowFbo)
        glDeleteFramebuffers(1, &d.shadowFbo);
    if (d.msFbo) {
        glDeleteFramebuffers(1, &d.msFbo);
        glDeleteRenderbuffers(1, &d.msColor);
        glDeleteRenderbuffers(1, &d.msDepth);
    }
    glDeleteVertexArrays(1, &d.effectVao);
    glDeleteBuffers(1, &d.effectVbo);
    glDeleteVertexArrays(1, &d.flatVao);
    glDeleteBuffers(1, &d.flatVbo);
}

// Draws a whole frame into the back buffer. The state each pass needs is set here between the
// passes, so one that is moved or added has to be checked against the settings around it.
void GlBackend::Render(const RenderFrame& f) {
    if (!ok_)
        return;
    Impl& d = *impl_;
    // Raised before anything is drawn, so uses in this frame carry its own number.
    ++d.frame;
    // A window reported as zero-sized still gets a 1×1 target, as framebuffers of size 0 are not
    // valid.
    const int w = std::max(1, f.screenWidth), h = std::max(1, f.screenHeight);
    d.lastW = w;
    d.lastH = h;
    const int samples = std::min(f.msaaSamples, d.maxSamples);
    d.anisotropy = f.anisotropy;
    GLuint target = 0;
    // With one sample or none the frame goes directly to framebuffer 0 and the resolve at the end
    // is skipped.
    if (samples > 1) {
        d.EnsureMsaa(w, h, samples);
        target = d.msFbo;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // The whole target is cleared first, so parts no view covers come out black and not as
    // leftovers.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    for (const ViewData& v : f.views) {
        // The one shadow map is shared: it is refilled for a view and used by that view's passes
        // before the next view overwrites it.
        if (v.shadows && f.shadowResolution > 0) {
            d.DrawShadows(f, v);
            glBindFramebuffer(GL_FRAMEBUFFER, target);
        }
        const GLint vx = static_cast<GLint>(std::lround(v.pixelRect.x));
        const GLint vy = static_cast<GLint>(std::lround(v.pixelRect.y));
        const GLsizei vw = static_cast<GLsizei>(std::lround(v.pixelRect.width));
        const GLsizei vh = static_cast<GLsizei>(std::lround(v.pixelRect.height));
        glViewport(vx, vy, vw, vh);
        // glClear ignores the viewport but obeys the scissor box, so a view sharing the window
        // clears its own part and spares its neighbours.
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
        GLbitfield clear = 0;
        if (v.clearColor) {
            glClearColor(v.background.r, v.background.g, v.background.b, 1);
            clear |= GL_COLOR_BUFFER_BIT;
        }
        if (v.clearDepth)
            clear |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        if (clear)
            glClear(clear);
        glDisable(GL_SCISSOR_TEST);
        if (v.sky)
            d.DrawSky(f, v);

        // Switched on after the sky, which turned depth testing and culling off.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Our triangles are clockwise seen from the front, and the projection keeps screen winding.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        // Solid surfaces come first and write depth, so the blended passes below are hidden behind
        // them.
        d.DrawItems(f, v, v.opaque);
        d.DrawTerrain(f, v);

        glEnable(GL_BLEND);
        // Colour is mixed by alpha, while the alpha channel adds up coverage; using SRC_ALPHA for
        // both would square it.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces still test against depth but do not write it, so a near pane does not
        // blot out smoke drawn after it.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);  // glass shows from inside and out
        d.DrawItems(f, v, v.transparent);
        d.DrawEffects(v);
        const Matrix4x4 vp = v.projection * v.view;
        // World lists are drawn in every view, last of all, placed by their own model matrix.
        for (const DrawList2D* wl : f.worldLists) d.DrawList(*wl, vp * wl->model, h, true);
        glDepthMask(GL_TRUE);
    }

    if (target) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Copying from a multisampled to a plain framebuffer averages the samples; both rectangles
        // must be the same size. It happens before the overlay, which is therefore drawn straight
        // onto the resolved picture.
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // The last view may have covered just part of the window; the overlay spans it all.
    glViewport(0, 0, w, h);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // One unit is one pixel, with (0, 0) at the bottom left.
    if (f.overlay)
        d.DrawList(*f.overlay, Matrix4x4::Ortho(0, static_cast<float>(w), 0, static_cast<float>(h), -1, 1), h,
                   false);
    glBindVertexArray(0);
    // Comes last, once no pointer returned by Upload is in use any more.
    d.Evict();
}

// Copies the last frame as RGBA, bottom row first. It returns false, with the outputs untouched,
// when the programs failed or nothing has been drawn yet.
bool GlBackend::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    Impl& d = *impl_;
    if (!ok_ || d.lastW <= 0)
        return false;
    width = d.lastW;
    height = d.lastH;
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The back buffer is where Render leaves its picture. Its contents are undefined after a swap,
    // so the read has to come before that.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The window has no alpha worth keeping; a PNG viewer would show holes.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    // Errors stay recorded until asked for, so one left by an earlier GL call also gives false
    // here.
    return glGetError() == GL_NO_ERROR;
}

// Does nothing, as Render has already left the finished picture in framebuffer 0.
void GlBackend::Present() {}

// Counts entries still waiting to be evicted too, so it falls some 240 frames after a mesh was
// last drawn.
std::size_t GlBackend::meshCacheSize() const {
    return impl_->meshes.size();
}
std::size_t GlBackend::textureCacheSize() const {
    return impl_->textures.size();
}

}  // namespace engine
