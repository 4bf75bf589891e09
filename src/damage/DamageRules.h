#pragma once
#include <array>

#include "engine/core/AnimationCurve.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"

namespace curbside::DamageRules {

// How much a hit by another body counts: 1 for static or kinematic things and bodies of at least a
// tenth of the car's mass; lighter ones (a cone, a crate) count by the root of their mass ratio.
float MassFactor(bool otherIsDynamicBody, float otherMass, float ownMass);

// A contact only damages when its speed (or, for a lasting contact, its scaled impulse) times the
// damage factor exceeds 1.
bool PassesThreshold(float relativeSpeed, float scaledImpulse, float damageFactor);

// Impact factor k (0..0.6): how squarely the force meets the surface and points into the body.
// `direction` is the unit force direction (zero for no force), `toCenter` the unit vector from the hit
// point to the body's centre (zero at the centre).
float ImpactFactor(engine::Vector3 surfaceNormal, engine::Vector3 direction, engine::Vector3 toCenter);

// Records at or below this impact factor glance off: nothing deforms or takes damage.
constexpr float kMinImpactFactor = 0.02f;

// Whether a mesh whose local bounds are `bounds` may hold vertices the hit at `point` (same space)
// with radius R moves: the box of edge R centred on the point overlaps the bounds.
bool BoundsNearHit(const engine::Bounds& bounds, engine::Vector3 point, float radius);

// The damage curve sampled evenly over 0..1 and read back with linear interpolation: a dent reads
// it once per vertex in reach, thousands of times per hit.
struct CurveTable {
    static constexpr int kSegments = 256;
    std::array<float, kSegments + 1> values{};
    void Fill(const engine::AnimationCurve& curve);
    float operator()(float t) const {
        const float x = (t <= 0.0f ? 0.0f : t >= 1.0f ? 1.0f : t) * kSegments;
        const int i = x >= kSegments ? kSegments - 1 : static_cast<int>(x);
        const float f = x - static_cast<float>(i);
        return values[static_cast<std::size_t>(i)] + (values[static_cast<std::size_t>(i) + 1] - values[static_cast<std::size_t>(i)]) * f;
    }
};

}  // namespace curbside::DamageRules
