#pragma once

namespace curbside {

// The race driver's formulas, as small pure functions (speeds in m/s, distances in m, angles in
// degrees). RaceAIControl walks them in order each physics step.
class RaceAIRules {
public:
    RaceAIRules() = delete;

    // 1 straight ahead, 0 at `lookAngle` degrees to the bend point, rising again beyond it and back
    // to 1 at twice that angle (a point that far round is a hairpin's far side, seen across it).
    static float BendSpeedFactor(float bendAngle, float lookAngle);
    // The speed aimed for from the bend factor: between MinSpeed and the limit, never above MaxSpeed.
    static float AimedSpeed(float minSpeed, float maxSpeed, float speedLimit, float bendFactor);
    // The aim behind a car moving at `aheadSpeed`, `distance` away: within 2 m it is the car ahead's
    // speed pushed by `aggressiveness` toward the aim; it eases back to the aim as the gap grows to
    // 2 m + `obstacleHitDistance`.
    static float BehindCarSpeed(float aimed, float aheadSpeed, float aggressiveness, float distance,
                                float obstacleHitDistance);
    // Throttle (> 0) or brake (< 0) in −1 … 1 that brings `speed` toward `target`. Standing still,
    // any positive target is full throttle.
    static float Pedal(float target, float speed);

    // Which way to step out of the line (positive right), from the last front and rear ray results.
    struct Hits {
        bool left = false, right = false, centre = false;  ///< front rays hit
        float leftDistance = 0.0f, rightDistance = 0.0f;   ///< m, of the corner hits
        bool rearLeft = false, rearRight = false;          ///< rear rays hit
    };
    // `coin` (0 or 1) breaks the tie when both corners hit and the steering target sits on the
    // progress point itself.
    static float OffsetTarget(const Hits& hits, float current, float zoneLeft, float zoneRight,
                              float offsetToTargetPoint, bool coin);
    // The rate factor of the sideways step: closer to the car ahead steps faster; 0.2 for a hit
    // without a body to follow.
    static float OffsetGain(bool hasAheadBody, float distanceToAhead, float obstacleHitDistance);
    // The sideways offset moved toward `target` by at most `maxStep`, then kept inside the zones.
    static float MoveOffset(float current, float target, float maxStep, float zoneLeft, float zoneRight);
};

}  // namespace curbside
