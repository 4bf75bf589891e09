#pragma once
// GLSL text the lit and the terrain programs share, and the compile-time join that splices it into
// each, so each program stays one constant string while the shared piece is written once.
#include <algorithm>
#include <array>
#include <cstddef>

namespace engine::gl {

// The pieces end to end, with one terminating zero.
template <std::size_t... N>
constexpr std::array<char, (N + ...) - sizeof...(N) + 1> JoinGlsl(const char (&... parts)[N]) {
    std::array<char, (N + ...) - sizeof...(N) + 1> out{};
    std::size_t at = 0;
    ((std::copy_n(parts, N - 1, out.begin() + at), at += N - 1), ...);
    return out;
}

// The sun's shadow and the light loop's terms. Shadow(ndl, taps): how much of the sun reaches a
// surface whose normal makes cos ndl with it, from `taps` lookups of the shadow map (1, or a soft
// 3x3 for 9). LightArrival(i, n, l, taps): how much of light i reaches a surface with normal n, and
// `l`, the direction towards it. Needs vShadow, vWorld, uShadowMap, uShadowTexel, uShadowOn and the
// light uniforms (uLightPos, uLightColor, uLightDir) declared before it.
inline constexpr char kLightingGlsl[] = R"(
// Surfaces that face the light at a grazing angle would shadow themselves in stripes ("acne"); the
// depth bias grows with the slope, and such surfaces are darkened by the lighting term anyway.
float Shadow(float ndl, int taps) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = sqrt(max(1.0 - ndl * ndl, 0.0)) / max(ndl, 0.05);
    float bias = clamp(0.0004 * slope, 0.0, 0.004);
    // The map compares with linear filtering, so even one lookup blends four texels.
    if (taps < 9) return texture(uShadowMap, vec3(p.xy, p.z - bias));
    float s = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            s += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z - bias));
    return s / 9.0;
}

float LightArrival(int i, vec3 n, out vec3 l, int taps) {
    float att = 1.0;
    int kind = int(uLightPos[i].w + 0.5);
    if (kind == 0) {
        l = -uLightDir[i].xyz;
        if (i == 0 && uShadowOn == 1) att = Shadow(max(dot(n, l), 0.0), taps);
    } else {
        vec3 d = uLightPos[i].xyz - vWorld;
        float dist = length(d);
        l = d / max(dist, 1e-4);
        float r = max(uLightColor[i].w, 1e-3);
        float k = clamp(1.0 - dist / r, 0.0, 1.0);
        att = k * k;
        // Spot cone: full strength inside the inner fifth of the angle between the rim and the
        // axis, falling smoothly to nothing at the rim (a headlight's beam edge).
        if (kind == 2) {
            float c = dot(-l, uLightDir[i].xyz);
            att *= smoothstep(uLightDir[i].w, mix(uLightDir[i].w, 1.0, 0.2), c);
        }
    }
    return att;
}
)";

}  // namespace engine::gl
