#pragma once
#include "engine/math/Color.h"
#include "src/effects/CarLightType.h"
#include "src/effects/TurnsStates.h"

namespace curbside {

// One soft switch of a lamp: the emission fades from `start` to `target` at `speed` per second.
struct LampFade {
    engine::Color start;
    engine::Color target;
    float speed = 0.0f;  ///< 1/s: 1 / duration of the fade
};

// The small formulas of the car lights.
class LightingRules {
public:
    LightingRules() = delete;

    // The group reported for a signal state. The hazard warning reports the right-hand group.
    static CarLightType TurnTypeOf(TurnsStates state);
    // Lit: from dark at full alpha up to `intensity` on every channel. Unlit: from white down to black.
    static LampFade SoftFade(bool lit, float intensity, float onSwitchSpeed, float offSwitchSpeed);
    // The emission part of the way through a fade, t limited to [0, 1].
    static engine::Color FadeColor(const LampFade& fade, float t);
    // The hue of a lamp's lit material scaled so its brightest channel is 1 (white for a material
    // without emission), so a red lens glows red however bright the fade makes it.
    static engine::Color EmissionTint(engine::Color litEmission);
    // `emission` coloured by `tint`, alpha kept.
    static engine::Color Tinted(engine::Color emission, engine::Color tint);
};

}  // namespace curbside
