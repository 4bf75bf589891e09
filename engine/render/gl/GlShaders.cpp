#include "engine/render/gl/GlShaders.h"

namespace engine::gl {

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

const char* const kLitFragment = R"(#version 330 core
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
out vec4 fragColor;

// Surfaces that face the light at a grazing angle would shadow themselves in stripes ("acne"); the
// depth bias grows with the slope, and such surfaces are darkened by the lighting term anyway.
float Shadow(float ndl) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = sqrt(max(1.0 - ndl * ndl, 0.0)) / max(ndl, 0.05);
    float bias = clamp(0.0004 * slope, 0.0, 0.004);
    float s = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            s += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z - bias));
    return s / 9.0;
}

void main() {
    vec4 base = uColor * vColor * texture(uTex, vUv);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCamPos - vWorld);
    vec3 lit = uAmbient * (0.75 + 0.25 * n.y);
    float shininess = mix(8.0, 96.0, uSmoothness);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l;
        float att = 1.0;
        int kind = int(uLightPos[i].w + 0.5);
        if (kind == 0) {
            l = -uLightDir[i].xyz;
            if (i == 0 && uShadowOn == 1) att = Shadow(max(dot(n, l), 0.0));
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
        float ndl = max(dot(n, l), 0.0);
        vec3 h = normalize(l + v);
        float specular = pow(max(dot(n, h), 0.0), shininess) * uSmoothness * step(0.0, ndl);
        lit += uLightColor[i].rgb * att * (ndl + specular);
    }
    vec3 c = base.rgb * lit + uEmission;
    float f = clamp((length(uCamPos - vWorld) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor, f), base.a);
}
)";

const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";

const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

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
