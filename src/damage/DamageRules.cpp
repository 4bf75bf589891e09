/*
 * Decides whether a contact does damage and how strongly, and samples the damage curve into a
 * table for cheap repeated reads.
 */
#include "src/damage/DamageRules.h"

#include <algorithm>
#include <cmath>


namespace curbside::DamageRules {

float MassFactor(bool otherIsDynamicBody, float otherMass, float ownMass) {
    if (!otherIsDynamicBody || !(ownMass > 0.0f))
        return 1.0f;
    const float r = std::clamp(otherMass / ownMass, 0.0f, 1.0f);
    // A mass ratio of 0.04 counts as 0.2; just above 0.1 the factor jumps from about 0.32 to 1.
    return r <= 0.1f ? std::sqrt(r) : 1.0f;
}

bool PassesThreshold(float relativeSpeed, float scaledImpulse, float damageFactor) {
    return std::max(relativeSpeed, scaledImpulse) * damageFactor > 1.0f;
}

float ImpactFactor(engine::Vector3 surfaceNormal, engine::Vector3 direction, engine::Vector3 toCenter) {
    const float k1 = std::clamp(engine::Vector3::Dot(surfaceNormal, direction), 0.0f, 1.0f);
    // A square hit aimed straight at the centre gives 1 * 2 * 0.3 = 0.6; a force pointing directly
    // away from the centre gives 0.
    return k1 * (engine::Vector3::Dot(direction, toCenter) + 1.0f) * 0.3f;
}

bool BoundsNearHit(const engine::Bounds& bounds, engine::Vector3 point, float radius) {
    return bounds.Intersects(engine::Bounds(point, engine::Vector3(radius, radius, radius)));
}

void CurveTable::Fill(const engine::AnimationCurve& curve) {
    // The end is inclusive, so t = 1 has its own sample.
    for (int i = 0; i <= kSegments; ++i)
        values[static_cast<std::size_t>(i)] = curve.Evaluate(static_cast<float>(i) / kSegments);
}

}  // namespace curbside::DamageRules
