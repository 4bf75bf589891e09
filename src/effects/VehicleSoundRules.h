#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "src/effects/ColissionEvent.h"

namespace curbside {

// The formulas of the vehicle and engine sounds, as small pure functions the components walk.
class VehicleSoundRules {
public:
    VehicleSoundRules() = delete;

    // --- tyres ---
    // Normalised slip from which the skid clip replaces the rolling clip.
    static constexpr float kSkidSlip = 0.9f;
    // Share of full volume by speed: 0 standing, 1 from 30 m/s.
    static float SpeedFactor(float speed);
    // The volume a ground sound heads for. `skid` tells which clip it plays.
    static float GroundTargetVolume(float slip, float speedFactor, int wheelsCount, bool& skid);
    // One frame of the linear approach at 10 per second.
    static float SmoothVolume(float volume, float target, float dt);
    // 0.7 at silence up to 1.2 at full volume.
    static float GroundPitch(float volume);
    // Equal to 0 within eight times the smallest positive float.
    static bool IsSilent(float volume);

    // --- knocks, impacts, scrapes ---
    enum class Knock { None, Low, Medium, High };
    // The knock for a measure, among the levels that have a clip; the highest one reached wins.
    static Knock KnockFor(float measure, float low, bool hasLow, float medium, bool hasMedium, float high,
                          bool hasHigh);
    // The first event whose mask holds the layer and whose range holds the speed, or -1.
    static int FindEvent(std::span<const ColissionEvent> events, std::int32_t layer, float speed);
    // Loudness of an impact: the speed over the divider (held to 0…40 m/s), 0…1.
    static float ImpactVolume(float speed, float divider);
    // A scrape fades out linearly over playTime after the last contact.
    static float FrictionVolume(float speedFactor, float elapsed, float playTime);
    static float FrictionPitch(float speedFactor) { return 0.4f + 0.8f * speedFactor; }

    // --- engine ---
    // Upper ends of the layers' full-volume bands on the 0…1 rpm scale, by the number of layers.
    static std::vector<float> LayerBands(int layers);
    // Engine speed on the 0…1 scale between idle and the maximum.
    static float RpmFactor(float rpm, float minRpm, float maxRpm);
    static float EnginePitch(float minPitch, float maxPitch, float t) { return minPitch + (maxPitch - minPitch) * t; }
    // Volume of layer i at rpm factor t: a fade-in over the 0.2 below its band, full inside it, a fade-out
    // over the 0.3 above it.
    static float LayerVolume(int i, float t, std::span<const float> bands);
    // Pitch an engine winds down to after a stop, from the revolutions left.
    static float StoppedPitch(float minPitch, float rpm, float minRpm);
    // 0…1 wind share between the start and the full-volume speed (0 when they are equal).
    static float WindFactor(float speed, float startSpeed, float maxSpeed);
};

}  // namespace curbside
