/*
 * Holds the GLSL text of five vertex and fragment pairs: lit meshes, sky, depth only, effects and
 * flat 2D. Within a pair the vertex stage's out names and types must match the fragment stage's in
 * declarations, or the program will not link. Attribute locations are fixed in the text, so vertex
 * buffers have to follow them. The lit program works in linear light and tone-maps at the end,
 * while the others write their colours unchanged. Including the header matters: its extern
 * declarations give these const pointers external linkage, which constants at namespace scope
 * otherwise lack.
 */
#include "engine/render/gl/GlShaders.h"

#include "engine/render/gl/GlLightingGlsl.h"

namespace engine::gl {

// The world position is computed once and feeds lighting, the shadow lookup and the clip position.
// uNormalMat may change the normal's length, as does interpolation, so the fragment stage
// normalises it again. Vertex colour sits at location 3 here, but at 2 in the effect and flat
// programs.
const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadow;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    vColor = aColor;
    vShadow = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

namespace {
// The shared lighting text is joined in after the uniforms and before main, because GLSL needs
// names declared before use; LightArrival comes from it. The repeat-hiding step reads mip 16,
// which clamps to the smallest level, as the texture's mean, so the texture needs a full mip
// chain. Reflection strength runs from 0.04 head-on to 1 at grazing angles. Emission is added
// after the tone map, so it keeps its authored brightness. Fog is eased: with start 100 and end
// 300, a distance of 150 gives f = 0.25 and a blend of about 0.16.
constexpr auto kLitFragmentText = JoinGlsl(R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform int uShadowOn;
uniform vec2 uShadowTexel;
uniform int uShadowTaps;  // 1: one filtered lookup (Medium), 9: a soft 3x3 (High and up)
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform float uSmoothness;
// Up to 16 lights (kMaxFrameLights): directional first, then point and spot lights.
uniform int uLightCount;
uniform vec4 uLightPos[16];    // xyz position, w kind (0 directional, 1 point, 2 spot)
uniform vec4 uLightColor[16];  // rgb colour x intensity, w range
uniform vec4 uLightDir[16];    // xyz direction of travel, w cos(half cone)
uniform vec3 uFogColor;
uniform vec2 uFog;            // start, end
uniform float uTexScale;      // metres per texture repeat in world space; 0: the mesh's uv
uniform float uLodBias;       // added to the mip level (sharper where anisotropic filtering is off)
uniform float uClearCoat;     // glossy clear layer: sun highlight and sky reflection
uniform vec3 uSkyZenith;      // display-space sky colours, for reflections and the ambient
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
out vec4 fragColor;

// Colours are authored as seen on screen; lighting adds and multiplies light, so it works on linear
// values and the tone map brings the sum back to the screen's range.
vec3 ToLinear(vec3 c) { return pow(max(c, 0.0), vec3(2.2)); }
vec3 Filmic(vec3 x) {
    // A fitted filmic curve: a gentle toe, highlights that roll off instead of clipping.
    x = max(x, 0.0);
    vec3 m = (x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14);
    return pow(clamp(m, 0.0, 1.0), vec3(1.0 / 2.2));
}
vec3 SkyLinear(vec3 d) {
    if (d.y < 0.0) return ToLinear(mix(uSkyHorizon, uSkyGround, clamp(-d.y * 3.0, 0.0, 1.0)));
    return ToLinear(mix(uSkyHorizon, uSkyZenith, pow(clamp(d.y, 0.0, 1.0), 0.6)));
}
// World-space texture coordinates on the plane the surface faces most, so a road or a field keeps
// the same grain however long it is.
vec2 SurfaceUv(vec3 n) {
    if (uTexScale <= 0.0) return vUv;
    vec3 a = abs(n);
    vec2 p = a.y >= a.x && a.y >= a.z ? vWorld.xz : (a.x >= a.z ? vWorld.zy : vWorld.xy);
    return p / uTexScale;
}

)", kLightingGlsl, R"(
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec2 uv = SurfaceUv(n);
    vec4 tex = texture(uTex, uv, uLodBias);
    if (uTexScale > 0.0) {
        // The same texture seen seven times larger and turned, blurred: a slow drift of brightness
        // across a field or a car park that hides where the tile repeats.
        vec2 big = mat2(0.8, -0.6, 0.6, 0.8) * uv * 0.137 + vec2(0.31, 0.67);
        float m = dot(texture(uTex, big, 2.0).rgb, vec3(0.333));
        float mean = dot(textureLod(uTex, vec2(0.5), 16.0).rgb, vec3(0.333));
        tex.rgb *= clamp(0.5 + 0.5 * m / max(mean, 0.02), 0.75, 1.25);
    }
    vec4 base = uColor * vColor * tex;
    vec3 albedo = ToLinear(base.rgb);
    vec3 v = normalize(uCamPos - vWorld);
    // Hemispheric ambient: sky light from above, light bounced off the ground from below.
    vec3 amb = ToLinear(uAmbient) * 2.2;
    vec3 skyAmb = amb * mix(vec3(1.0), ToLinear(uSkyZenith) * 2.5, 0.35);
    vec3 groundAmb = amb * mix(vec3(1.0), ToLinear(uSkyGround) * 2.0, 0.5) * 0.55;
    vec3 lit = mix(groundAmb, skyAmb, n.y * 0.5 + 0.5);
    vec3 coat = vec3(0.0);
    float shininess = mix(8.0, 96.0, uSmoothness);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l;
        float att = LightArrival(i, n, l, uShadowTaps);
        float ndl = max(dot(n, l), 0.0);
        vec3 h = normalize(l + v);
        float ndh = max(dot(n, h), 0.0);
        float specular = pow(ndh, shininess) * uSmoothness * step(0.0, ndl);
        lit += uLightColor[i].rgb * att * (ndl + specular);
        coat += uLightColor[i].rgb * att * pow(ndh, 600.0) * 6.0 * step(0.0, ndl);
    }
    vec3 c = albedo * lit;
    float alpha = base.a;
    if (uClearCoat > 0.0) {
        // Fresnel: a clear layer reflects little head-on and most of the sky at grazing angles.
        float ndv = clamp(dot(n, v), 0.0, 1.0);
        float fr = 0.04 + 0.96 * pow(1.0 - ndv, 5.0);
        vec3 refl = SkyLinear(reflect(-v, n));
        c += uClearCoat * (fr * refl * 0.9 + coat);
        alpha = mix(alpha, 1.0, clamp(fr * uClearCoat, 0.0, 1.0));  // glass turns mirror-like at an angle
    }
    c = Filmic(c) + uEmission;
    // Haze: distant things fade into the horizon's colour, slowly at first.
    float f = clamp((length(uCamPos - vWorld) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor, f * f * (3.0 - 2.0 * f)), alpha);
}
)");
}  // namespace

// Points into the joined array, whose static storage keeps the pointer valid for the whole run.
const char* const kLitFragment = kLitFragmentText.data();

// Needs no vertex buffer: a three-vertex draw yields the corners (-1,-1), (3,-1) and (-1,3), which
// cover the viewport. Subtracting the unprojected near point from the far one cancels the camera
// position and leaves a view direction, not normalised. With z equal to w the depth is exactly
// 1.0, so against a buffer cleared to 1.0 the depth test must accept equal values.
const char* const kSkyVertex = R"(#version 330 core
// One triangle over the whole viewport, at the far plane.
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 a = uInvViewProj * vec4(p, -1.0, 1.0), b = uInvViewProj * vec4(p, 1.0, 1.0);
    vDir = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The base gradient uses the same 0.6 power and factor of 3 as SkyLinear in the lit shader; change
// both together or reflections stop matching the sky. uSunSize is the cosine of the disk's angular
// radius, and 1 or more turns the sun off. Dividing by norm keeps cloud noise in 0 to 1 for any
// octave count; with uCloudCover 0.4, clouds begin at n = 0.6 and are full at 0.85. uHillHeight is
// compared with an elevation in radians, so 0.1 puts the outline between 0.012 and about 0.115.
// Hills come after clouds in order to cover them.
const char* const kSkyFragment = R"(#version 330 core
in vec3 vDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uHills;
uniform vec3 uToSun;
uniform vec3 uSun;
uniform float uSunSize;
uniform float uCloudCover;
uniform int uCloudOctaves;
uniform float uHillHeight;
uniform float uStars;
out vec4 fragColor;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}
float Ridge(float az) {
    // The far hills' outline around the horizon: a few waves of noise on the compass angle, wrapped.
    float h = 0.0, amp = 0.55, k = 3.0;
    for (int o = 0; o < 4; ++o) {
        h += amp * Noise(vec2(az * k, float(o) * 7.3));
        amp *= 0.5;
        k *= 2.3;
    }
    return h;
}
void main() {
    vec3 d = normalize(vDir);
    float up = d.y;
    vec3 c = up >= 0.0 ? mix(uHorizon, uZenith, pow(clamp(up, 0.0, 1.0), 0.6))
                       : mix(uHorizon, uGround, clamp(-up * 3.0, 0.0, 1.0));
    // A brighter band round the sun, then the disk.
    float s = max(dot(d, normalize(uToSun)), 0.0);
    if (uSunSize < 1.0) {
        c += uSun * 0.25 * pow(s, 24.0);
        c = mix(c, uSun * 1.2, smoothstep(uSunSize - 0.00015, uSunSize + 0.00005, s));
    }
    if (uCloudOctaves > 0 && up > 0.0) {
        // Clouds on a flat layer overhead, thinning towards the horizon.
        vec2 p = d.xz / (up + 0.08) * 1.4;
        float n = 0.0, amp = 0.5, norm = 0.0;
        for (int o = 0; o < 6; ++o) {
            if (o >= uCloudOctaves) break;
            n += amp * Noise(p);
            norm += amp;
            p = p * 2.03 + vec2(1.7, 9.2);
            amp *= 0.5;
        }
        n /= norm;
        float cover = smoothstep(1.0 - uCloudCover, 1.0 - uCloudCover + 0.25, n) * smoothstep(0.0, 0.25, up);
        vec3 cloud = mix(uHorizon, vec3(1.0), 0.7) * (0.85 + 0.25 * n);
        c = mix(c, cloud, cover * 0.85);
    }
    if (uHillHeight > 0.0) {
        float az = atan(d.x, d.z) / 6.2831853 + 0.5;
        float ridge = uHillHeight * Ridge(az * 4.0) + uHillHeight * 0.12;
        float e = asin(clamp(up, -1.0, 1.0));
        // Hazy with distance: lighter near their tops, where the air in front is thickest.
        if (e < ridge) c = mix(uHills, uHorizon, 0.2 + 0.35 * clamp(e / max(ridge, 1e-4), 0.0, 1.0));
    }
    if (uStars > 0.0 && up > 0.02) {
        // A fixed field of small stars: one cell in a few hundred lights up, fading near the horizon
        // where the haze is thickest.
        vec3 q = floor(d * 420.0);
        float h = Hash(q.xy + q.z * 17.31);
        float star = step(0.9985, h) * smoothstep(0.02, 0.3, up) * (0.45 + 0.55 * fract(h * 131.0));
        c += vec3(0.85, 0.88, 1.0) * star * uStars;
    }
    fragColor = vec4(c, 1.0);
}
)";

// Position is at location 0 as in the lit program, and one combined matrix replaces the separate
// model and view steps.
const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";

// The empty main still lets the fixed depth write happen. No colour output is declared, so an
// enabled colour attachment would receive undefined values.
const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

// Positions must already be in world space, since no model matrix is applied.
const char* const kEffectVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kEffectFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform int uShape;  // EffectShape: 0 ribbon, 1 soft disc, 2 glow
out vec4 fragColor;
void main() {
    float a;
    if (uShape == 1) {
        float r = length(vUv * 2.0 - 1.0);
        a = 1.0 - smoothstep(0.55, 1.0, r);
    } else if (uShape == 2) {
        // A lamp halo: a hot core and a long tail that reaches zero at the quad's rim.
        float r = clamp(length(vUv * 2.0 - 1.0), 0.0, 1.0);
        float k = 1.0 - r;
        a = k * k * (0.35 + 0.65 * exp(-r * 7.0));
    } else {
        a = 1.0 - smoothstep(0.75, 1.0, abs(vUv.y * 2.0 - 1.0));
    }
    fragColor = vec4(vColor.rgb, vColor.a * a);
    if (fragColor.a < 0.004) discard;
}
)";

// Takes 2D positions and places them at z = 0 before uMvp.
const char* const kFlatVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMvp * vec4(aPos, 0.0, 1.0);
}
)";

// The texture is always sampled, so an untextured fill needs a white texture bound. The cutoff is
// about half of one 8-bit step, so an alpha of 1/255 (0.0039) is still drawn here, though the
// effect shader's 0.004 limit drops it.
const char* const kFlatFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTex, vUv);
    if (fragColor.a < 0.002) discard;
}
)";

}  // namespace engine::gl
