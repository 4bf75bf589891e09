#pragma once
#include <cstdint>

namespace engine {

// Which sides of a key use their explicit weight; an unweighted side behaves as weight 1/3, which makes
// the segment a plain cubic Hermite.
enum class WeightedMode : std::uint8_t { None = 0, In = 1, Out = 2, Both = 3 };

// One key of a designer curve. Tangents are slopes (value per unit of time); an infinite tangent makes
// the segment it touches stepped (holds the left key's value). Weights are fractions of the segment's
// duration, 0…1, and only count on the sides named by weightedMode.
struct Keyframe {
    static constexpr float kDefaultWeight = 1.0f / 3.0f;

    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
    float inWeight = kDefaultWeight;
    float outWeight = kDefaultWeight;
    WeightedMode weightedMode = WeightedMode::None;

    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v) : time(t), value(v) {}
    constexpr Keyframe(float t, float v, float inTan, float outTan)
        : time(t), value(v), inTangent(inTan), outTangent(outTan) {}
    constexpr Keyframe(float t, float v, float inTan, float outTan, float inW, float outW)
        : time(t),
          value(v),
          inTangent(inTan),
          outTangent(outTan),
          inWeight(inW),
          outWeight(outW),
          weightedMode(WeightedMode::Both) {}

    constexpr bool inWeighted() const { return (static_cast<int>(weightedMode) & 1) != 0; }
    constexpr bool outWeighted() const { return (static_cast<int>(weightedMode) & 2) != 0; }

    bool operator==(const Keyframe&) const = default;
};

}  // namespace engine
