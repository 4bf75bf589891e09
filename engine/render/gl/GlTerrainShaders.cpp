/*
 * Holds the terrain program's GLSL: the vertex stage passes on world and local positions, and the
 * fragment stage mixes up to four flat layer colours by the splat texture's channels, then applies
 * light and fog. Shadowing and light falloff come from the same joined lighting text as the lit
 * program, called with a fixed 9 taps. The result is written without a tone map.
 */
#include "engine/render/gl/GlTerrainShaders.h"

#include "engine/render/gl/GlLightingGlsl.h"

namespace engine::gl {

// The untransformed position goes along as vLocal so that the mottling stays fixed to the ground
// when uModel changes.
const char* const kTerrainVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vLocal;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vLocal = aPos;
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    vShadow = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

namespace {
constexpr auto kTerrainFragmentText = JoinGlsl(R"(#version 330 core
in vec3 vWorld;
in vec3 vLocal;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
uniform sampler2D uSplat;
uniform vec2 uSplatTexel;
uniform int uLayerCount;
uniform vec4 uLayerColor[4];
uniform vec2 uLayerDetail[4];  // x size of the mottling (m, 0 = flat), y its contrast
uniform sampler2DShadow uShadowMap;
uniform int uShadowOn;
uniform vec2 uShadowTexel;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightDir[8];
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;

float Hash(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), f.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), f.x), f.y);
}

// Two octaves in -1…1: enough to tell grass from sand at a glance without any texture.
float Mottle(vec2 p) {
    return (Noise(p) * 0.65 + Noise(p * 3.1 + 17.0) * 0.35) * 2.0 - 1.0;
}

)", kLightingGlsl, R"(
void main() {
    // Half a texel in from the edge, so the splat does not wrap around to the far side.
    vec2 uv = clamp(vUv, uSplatTexel * 0.5, 1.0 - uSplatTexel * 0.5);
    vec4 w = texture(uSplat, uv);
    float weights[4] = float[4](w.r, w.g, w.b, w.a);
    vec3 base = vec3(0.0);
    float total = 0.0;
    for (int i = 0; i < uLayerCount; ++i) {
        float k = weights[i];
        if (k <= 0.0) continue;
        float size = uLayerDetail[i].x;
        float m = size > 0.0 ? Mottle(vLocal.xz / size) * uLayerDetail[i].y : 0.0;
        base += k * uLayerColor[i].rgb * (1.0 + m);
        total += k;
    }
    base = total > 1e-4 ? base / total : uLayerColor[0].rgb;

    vec3 n = normalize(vNormal);
    vec3 lit = uAmbient * (0.75 + 0.25 * n.y);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l;
        float att = LightArrival(i, n, l, 9);
        lit += uLightColor[i].rgb * att * max(dot(n, l), 0.0);
    }
    vec3 c = base * lit;
    float f = clamp((length(uCamPos - vWorld) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor, f), 1.0);
}
)");
}  // namespace

const char* const kTerrainFragment = kTerrainFragmentText.data();

}  // namespace engine::gl
