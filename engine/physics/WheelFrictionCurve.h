#pragma once
#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"

namespace engine {

// Tyre grip as a function of slip: it rises from (0, 0) to the grip peak (extremumSlip,
// extremumValue), where its slope is zero, falls (or rises) smoothly to (asymptoteSlip,
// asymptoteValue), again with zero slope, and stays flat after that. Every value is multiplied by
// `stiffness`, which is what surfaces and the car's own grip logic change at run time.
//
// The value is a friction coefficient: force = value × normal load. Forward slip is the slip ratio
// (wheel surface speed minus ground speed, over the ground speed), sideways slip is the slip angle
// in radians; see WheelCollider.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;    ///< slip of the grip peak (> 0)
    float extremumValue = 1.0f;   ///< friction coefficient at the peak
    float asymptoteSlip = 0.8f;   ///< slip from which the curve stays flat (> extremumSlip)
    float asymptoteValue = 0.5f;  ///< friction coefficient of a sliding tyre
    float stiffness = 1.0f;       ///< multiplier of every value (≥ 0)

    // Signed: Evaluate(-s) = -Evaluate(s). Inline: the tyre solver asks twice per wheel and sub-step.
    float Evaluate(float slip) const {
        float s = std::fabs(slip);
        float es = std::max(extremumSlip, 1e-6f);
        float value;
        if (s < es) {
            // Hermite from (0, 0) to the peak with zero slope there; with a start slope of
            // 2 × value / slip it is exactly the parabola t·(2 − t), which never overshoots the peak.
            float t = s / es;
            value = extremumValue * t * (2.0f - t);
        } else if (s < asymptoteSlip) {
            // Hermite with zero slope at both ends (smoothstep) from the peak to the asymptote.
            float t = (s - es) / (asymptoteSlip - es);
            value = extremumValue + (asymptoteValue - extremumValue) * t * t * (3.0f - 2.0f * t);
        } else {
            value = asymptoteValue;
        }
        value *= stiffness;
        return slip < 0.0f ? -value : value;
    }
    // The largest value the curve reaches, stiffness included.
    float PeakValue() const { return std::max(extremumValue, asymptoteValue) * stiffness; }

    // Defaults that suit a road tyre for each direction.
    static WheelFrictionCurve DefaultForward() { return {}; }
    static WheelFrictionCurve DefaultSideways() { return {0.2f, 1.0f, 0.5f, 0.75f, 1.0f}; }

    ENGINE_FIELDS(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, stiffness)
};

}  // namespace engine
