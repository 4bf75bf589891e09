#include "src/foundation/MathExtentions.h"

#include <cmath>
#include <limits>

namespace curbside {

int MathExtentions::Repeat(int value, int minValue, int maxValue) {
    // 64-bit so that neither the range nor the wrapped value can overflow.
    const std::int64_t range = static_cast<std::int64_t>(maxValue) - minValue + 1;
    if (range <= 0) {
        // An empty range has nothing to wrap into; stepping by it would never end.
        return minValue;
    }
    std::int64_t v = value;
    // Same result as adding or subtracting the range one step at a time, without the loop.
    if (v < minValue) {
        v += ((minValue - v + range - 1) / range) * range;
    } else if (v > maxValue) {
        v -= ((v - maxValue + range - 1) / range) * range;
    }
    return static_cast<int>(v);
}

float MathExtentions::Repeat(float value, float minValue, float maxValue) {
    const float range = maxValue - minValue;
    if (!(range > 0.0f) || !std::isfinite(value)) {
        // A zero-width range, or an infinite value, would step forever.
        return std::isnan(value) ? value : minValue;
    }
    // Jump close first (fmod is exact), then settle both ends the step-by-step way.
    if (value < minValue - range || value >= maxValue + range) {
        value = minValue + std::fmod(value - minValue, range);
    }
    while (value < minValue) value += range;
    while (value >= maxValue) value -= range;
    return value;
}

float MathExtentions::Abs(float value) {
    return std::fabs(value);
}

int MathExtentions::Abs(int value) {
    return value < 0 ? -value : value;
}

float MathExtentions::Clamp(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

float MathExtentions::Clamp(float value, float minValue, float maxValue) {
    if (value < minValue)
        return minValue;
    if (value > maxValue)
        return maxValue;
    return value;
}

float MathExtentions::AbsClamp(float value) {
    const float a = std::fabs(value);
    return a < 1.0f ? a : 1.0f;
}

float MathExtentions::AbsClamp(float value, float minValue, float maxValue) {
    return Clamp(std::fabs(value), minValue, maxValue);
}

int MathExtentions::ToInt(float value) {
    // nearbyint honours the default round-to-nearest-even mode.
    const double r = std::nearbyint(static_cast<double>(value));
    // Saturate instead of the undefined conversion of values no int can hold.
    if (std::isnan(r))
        return 0;
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

std::uint8_t MathExtentions::ToByte01(float value) {
    if (value < -1.0f)
        return 0;
    const float limited = value < 1.0f ? value : 1.0f;  // NaN ends up as 1 here, like a full value
    const float packed = limited * 128.0f + 128.0f;
    if (packed >= 255.0f)
        return 255;
    return static_cast<std::uint8_t>(packed);
}

float MathExtentions::ToFloat01(std::uint8_t value) {
    return (static_cast<float>(value) - 128.0f) * 0.0078125f;
}

}  // namespace curbside
