#include "engine/physics/WheelFrictionCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

float WheelFrictionCurve::Evaluate(float slip) const {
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

float WheelFrictionCurve::PeakValue() const {
    return std::max(extremumValue, asymptoteValue) * stiffness;
}

}  // namespace engine
