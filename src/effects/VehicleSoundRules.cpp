/*
 * Turns speed, slip, rpm and contact times into volumes, pitches and clip choices. No function
 * keeps state between calls, so the previous volume or the elapsed time comes in as an argument.
 * The 0…1 factors, such as those of SpeedFactor and RpmFactor, are inputs for the volume and pitch
 * formulas further down.
 */
#include "src/effects/VehicleSoundRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "src/foundation/MaskExtentions.h"

namespace curbside {

namespace {
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

float VehicleSoundRules::SpeedFactor(float speed) {
    return Clamp01(speed / 30.0f);
}

float VehicleSoundRules::GroundTargetVolume(float slip, float speedFactor, int wheelsCount, bool& skid) {
    // Set before the zero cases below, so the caller gets a clip choice even when the volume is 0.
    skid = slip >= kSkidSlip;
    // A skid starts at 0.4 when slip is 0.9 and is full from 1.5.
    const float target = skid ? Clamp01(slip - 0.5f) : speedFactor;
    return speedFactor <= 0.0f || wheelsCount == 0 ? 0.0f : target;
}

float VehicleSoundRules::SmoothVolume(float volume, float target, float dt) {
    // The clamp stops a long frame from overshooting: from 0 towards 1, dt 0.02 gives 0.2, and any
    // dt from 0.1 up covers the whole gap.
    return volume + (target - volume) * Clamp01(dt * 10.0f);
}

float VehicleSoundRules::GroundPitch(float volume) {
    return 0.7f + 0.5f * Clamp01(volume);
}

bool VehicleSoundRules::IsSilent(float volume) {
    // Far stricter than inaudible: a volume of 0.001 does not count as silent.
    return std::abs(volume) < 8.0f * std::numeric_limits<float>::denorm_min();
}

VehicleSoundRules::Knock VehicleSoundRules::KnockFor(float measure, float low, bool hasLow, float medium,
                                                     bool hasMedium, float high, bool hasHigh) {
    // A level without a clip falls through to the next: measure 12 with high 10 (no clip) and
    // medium 5 gives Medium.
    if (measure >= high && hasHigh)
        return Knock::High;
    if (measure >= medium && hasMedium)
        return Knock::Medium;
    if (measure >= low && hasLow)
        return Knock::Low;
    return Knock::None;
}

int VehicleSoundRules::FindEvent(std::span<const ColissionEvent> events, std::int32_t layer, float speed) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        const ColissionEvent& e = events[i];
        // The upper end is excluded, so of two ranges meeting at 5 only the second takes speed 5.
        if (MaskExtentions::LayerInMask(e.CollisionMask, layer) && e.MinMagnitudeCollision <= speed &&
            speed < e.MaxMagnitudeCollision)
            return static_cast<int>(i);
    }
    return -1;
}

float VehicleSoundRules::ImpactVolume(float speed, float divider) {
    const float d = std::clamp(divider, 0.0f, 40.0f);
    // A zero divider would divide by nothing: any real impact is then at full volume.
    if (d <= 0.0f)
        return speed > 0.0f ? 1.0f : 0.0f;
    return Clamp01(speed / d);
}

float VehicleSoundRules::FrictionVolume(float speedFactor, float elapsed, float playTime) {
    if (playTime <= 0.0f || elapsed > playTime)
        return 0.0f;
    // With factor 0.8, a quarter of playTime gone leaves 0.6.
    return speedFactor * (1.0f - elapsed / playTime);
}

std::vector<float> VehicleSoundRules::LayerBands(int layers) {
    if (layers >= 3)
        return {0.3f, 0.6f, 1.0f};
    if (layers == 2)
        return {0.3f, 1.0f};
    return {1.0f};
}

float VehicleSoundRules::RpmFactor(float rpm, float minRpm, float maxRpm) {
    // An empty or reversed range becomes a step at maxRpm, which also avoids dividing by zero.
    if (maxRpm <= minRpm)
        return rpm >= maxRpm ? 1.0f : 0.0f;
    return Clamp01((rpm - minRpm) / (maxRpm - minRpm));
}

float VehicleSoundRules::LayerVolume(int i, float t, std::span<const float> bands) {
    const auto at = [&](int k) { return bands[static_cast<std::size_t>(k)]; };
    // With bands 0.3, 0.6, 1, layer 1 at t 0.2 is at half volume. The index i must lie inside
    // bands; nothing checks it here.
    if (i > 0 && t < at(i - 1))
        return Clamp01((t - at(i - 1) + 0.2f) / 0.2f);
    // Layer 0 of the same bands is at half volume at t 0.45, so neighbouring layers overlap.
    if (t > at(i))
        return Clamp01(1.0f - (t - at(i)) / 0.3f);
    return 1.0f;
}

float VehicleSoundRules::StoppedPitch(float minPitch, float rpm, float minRpm) {
    // Half of minRpm gives half of minPitch.
    return minPitch * (minRpm > 0.0f ? Clamp01(rpm / minRpm) : 0.0f);
}

float VehicleSoundRules::WindFactor(float speed, float startSpeed, float maxSpeed) {
    if (startSpeed == maxSpeed)
        return 0.0f;
    return Clamp01((speed - startSpeed) / (maxSpeed - startSpeed));
}

}  // namespace curbside
