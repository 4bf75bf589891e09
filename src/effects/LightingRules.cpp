/*
 * Does the arithmetic behind a soft lamp's glow. SoftFade picks the end colours and speed,
 * FadeColor mixes them for a given progress, and Tinted multiplies in the hue that EmissionTint
 * drew from the lit material. Nothing is stored between calls.
 */
#include "src/effects/LightingRules.h"

#include <algorithm>

#include "engine/math/Mathf.h"

namespace curbside {

CarLightType LightingRules::TurnTypeOf(TurnsStates state) {
    // Left is the one state singled out, so Off falls to the right-hand group as well.
    return state == TurnsStates::Left ? CarLightType::TurnLeft : CarLightType::TurnRight;
}

LampFade LightingRules::SoftFade(bool lit, float intensity, float onSwitchSpeed, float offSwitchSpeed) {
    if (lit)
        return {engine::Color(0, 0, 0, intensity), engine::Color(intensity, intensity, intensity, intensity),
                onSwitchSpeed};
    return {engine::Color(1, 1, 1, 1), engine::Color(0, 0, 0, 1), offSwitchSpeed};
}

engine::Color LightingRules::FadeColor(const LampFade& fade, float t) {
    // A frame step that carries t past 1 still lands exactly on the target.
    const float k = engine::Mathf::Clamp01(t);
    return engine::Color(fade.start.r + (fade.target.r - fade.start.r) * k,
                         fade.start.g + (fade.target.g - fade.start.g) * k,
                         fade.start.b + (fade.target.b - fade.start.b) * k,
                         fade.start.a + (fade.target.a - fade.start.a) * k);
}

engine::Color LightingRules::EmissionTint(engine::Color litEmission) {
    const float peak = std::max(litEmission.r, std::max(litEmission.g, litEmission.b));
    // Guards the division below. An emission of (2, 1, 0) has peak 2 and gives (1, 0.5, 0).
    if (peak <= 0.0f)
        return engine::Color::white();
    return engine::Color(litEmission.r / peak, litEmission.g / peak, litEmission.b / peak, 1);
}

engine::Color LightingRules::Tinted(engine::Color emission, engine::Color tint) {
    return engine::Color(emission.r * tint.r, emission.g * tint.g, emission.b * tint.b, emission.a);
}

}  // namespace curbside
