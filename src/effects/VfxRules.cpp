/*
 * Computes the numbers behind wheel particles, impact effects and engine smoke. Nothing is stored
 * between calls: VehicleVFX passes in readings and acts on the result, with ImpactMeasure
 * supplying the value that PickImpactEntry compares with each entry's band.
 */
#include "src/effects/VfxRules.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "src/effects/VehicleVFX.h"
#include "src/foundation/MaskExtentions.h"

namespace curbside {

namespace {
constexpr float kFullEffectSpeed = 30.0f;        // m/s at which a speed-dependent surface is at full strength
constexpr float kMinScrapeRelativeSpeedSqr = 25;  // (m/s)², 5 m/s between two moving bodies
constexpr float kTinySpeed = 0.00001f;           // m/s below which a relative velocity has no direction
}  // namespace

float VfxRules::RimSpeed(float radius, float rpm) {
    // The circumference 2πr times rpm / 60, shortened: radius 0.3 at 600 rpm gives about 18.8 m/s.
    return engine::Mathf::PI * radius * rpm / 30.0f;
}

float VfxRules::WheelEffectStrength(float r, const GroundConfig& ground, float vehicleSpeed, float rimSpeed,
                                    float wheelTemperature) {
    const float temperature = ground.TemperatureDependent ? wheelTemperature : 1.0f;
    // A wheel spinning on a slow car still counts: body 6 and tread 18 m/s give 0.6. Reverse
    // rotation is negative, so the body's speed wins there.
    const float speed =
        ground.SpeedDependent ? engine::Mathf::Clamp01(std::max(vehicleSpeed, rimSpeed) / kFullEffectSpeed) : 1.0f;
    return r * speed * temperature;
}

float VfxRules::WheelParticleSize(float strength, float systemStartSize) {
    return std::max(strength * systemStartSize, 1.0f);
}

float VfxRules::ImpactMeasure(engine::Vector3 relativeVelocity, engine::Vector3 normal) {
    const float speed = relativeVelocity.magnitude();
    // The zero direction avoids dividing by a vanishing speed and makes the measure 0.
    const engine::Vector3 dir = speed > kTinySpeed ? relativeVelocity / speed : engine::Vector3::zero();
    // The absolute value makes the normal's sign irrelevant; 10 m/s at 60° to the normal measures
    // 5.
    return speed * std::fabs(engine::Vector3::Dot(dir, normal));
}

bool VfxRules::ScrapeCounts(float vehicleSpeed, bool otherHasBody, engine::Vector3 ownVelocity,
                            engine::Vector3 otherVelocity) {
    if (vehicleSpeed < 1.0f)
        return false;
    // Compares squares, which saves a root; exactly 5 m/s does not count.
    return !otherHasBody || (ownVelocity - otherVelocity).sqrMagnitude() > kMinScrapeRelativeSpeedSqr;
}

int VfxRules::PickImpactEntry(const std::vector<CollissionParticles>& list, int layer, float measure) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const CollissionParticles& e = list[i];
        if (MaskExtentions::LayerInMask(e.CollisionLayer, layer) && e.MinMagnitudeCollision <= measure &&
            measure < e.MaxMagnitudeCollision)
            return static_cast<int>(i);
    }
    return -1;
}

EngineSmoke VfxRules::SmokeFor(float h) {
    // Light stops where medium starts, but heavy adds to medium: 0.2 sets both, 0.6 only light,
    // 0.8 none.
    return {h > 0.5f && h <= 0.75f, h <= 0.5f, h <= 0.25f};
}

}  // namespace curbside
