#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"
#include "src/foundation/GroundConfig.h"

namespace curbside {

struct CollissionParticles;

// Which engine smokes run at an engine health.
struct EngineSmoke {
    bool light = false;   ///< 0.5 < health ≤ 0.75
    bool medium = false;  ///< health ≤ 0.5
    bool heavy = false;   ///< health ≤ 0.25, together with the medium smoke
};

// The small formulas of the vehicle effects.
class VfxRules {
public:
    VfxRules() = delete;

    // Speed of the tyre's tread, m/s, from its radius (m) and signed rotation (rpm).
    static float RimSpeed(float radius, float rpm);
    // How strongly a wheel kicks up its surface this frame: the frame's random draw r (0…1) times
    // the speed factor (the faster of body and tread over 30 m/s, when the surface says so) times
    // the tyre temperature (when the surface says so).
    static float WheelEffectStrength(float r, const GroundConfig& ground, float vehicleSpeed, float rimSpeed,
                                     float wheelTemperature);
    // A wheel particle's start size: the system's own scaled by the strength, never below 1 m.
    static float WheelParticleSize(float strength, float systemStartSize);
    // How hard a hit is: the relative speed times how squarely it meets the contact normal (m/s).
    static float ImpactMeasure(engine::Vector3 relativeVelocity, engine::Vector3 normal);
    // Whether a continuing contact is worth sparks: the vehicle moves, and against a moving body
    // the two differ by more than 5 m/s.
    static bool ScrapeCounts(float vehicleSpeed, bool otherHasBody, engine::Vector3 ownVelocity,
                             engine::Vector3 otherVelocity);
    // The first entry whose layers hold `layer` and whose band [min, max) holds the measure; -1: none.
    static int PickImpactEntry(const std::vector<CollissionParticles>& list, int layer, float measure);
    static EngineSmoke SmokeFor(float engineHealthPercent);
};

}  // namespace curbside
