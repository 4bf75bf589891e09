/*
 * Pure arithmetic behind the on-screen controls: each function works from its arguments alone, so
 * frame-to-frame state such as the knob offset or the wheel angle stays with the caller.
 * Degenerate ranges and zero lengths are caught before they reach a division.
 */
#include "src/player/MobileControlRules.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace curbside {

using engine::Mathf;

float MobileControlRules::TiltSteerAngle(float accelerometerX, float deadZone, float maxAngle) {
    const float tilt = accelerometerX * 90.0f;
    // Subtracting the dead zone below makes steering grow from 0 at its edge instead of jumping.
    // With a dead zone of 5 and maxAngle 45, a reading of 0.3 is 27 degrees, and (27 - 5) / 45 *
    // 90 gives 44.
    if (std::fabs(tilt) <= deadZone)
        return 0.0f;
    const float sign = tilt > 0.0f ? 1.0f : -1.0f;
    if (maxAngle <= 0.0f)
        return sign * 90.0f;  // no range to grow through: full lock past the dead zone
    const float r = (tilt - deadZone * sign) / maxAngle;
    return Mathf::Clamp(r, -1.0f, 1.0f) * 90.0f;
}

bool MobileControlRules::CounterSteerApplies(bool carBound, bool inHandBrake, float speed, float velocityAngle) {
    return carBound && !inHandBrake && speed > 1.0f && std::fabs(velocityAngle) < 90.0f;
}

float MobileControlRules::TiltSmoothStep(float current, float a, float rate, float dt) {
    // The result is a share of full lock, not degrees. From 0 towards 45 degrees at rate 5 and dt
    // 0.02, it covers a tenth of the way to 0.5, giving 0.05. Clamping the step stops a long frame
    // from overshooting.
    const float target = Mathf::Clamp(a, -90.0f, 90.0f) / 90.0f;
    return current + (target - current) * Mathf::Clamp01(dt * rate);
}

float MobileControlRules::WheelTurnDelta(engine::Vector2 prev, engine::Vector2 v) {
    const float lp = prev.magnitude(), lv = v.magnitude();
    if (lp <= 0.0f || lv <= 0.0f)
        return 0.0f;
    // Rounding can push the quotient just past 1, where acos has no result.
    const float cosine = Mathf::Clamp((prev.x * v.x + prev.y * v.y) / (lp * lv), -1.0f, 1.0f);
    const float angle = std::acos(cosine) * Mathf::Rad2Deg;
    // The cross product supplies the direction that acos loses: (1, 0) to (0, 1) gives +90.
    const float cross = prev.x * v.y - prev.y * v.x;
    return cross >= 0.0f ? angle : -angle;
}

float MobileControlRules::WheelRestAngle(float driftShare, bool follow, float maxSteerWheelAngle) {
    return (follow ? driftShare : 0.0f) * maxSteerWheelAngle;
}

float MobileControlRules::WheelHorizontal(float driftShare, bool follow, float currentAngle,
                                          float maxSteerWheelAngle) {
    const float turn = maxSteerWheelAngle != 0.0f ? currentAngle / maxSteerWheelAngle : 0.0f;
    return Mathf::Clamp((follow ? driftShare : 0.0f) - turn, -1.0f, 1.0f);
}

engine::Vector2 MobileControlRules::StickMove(engine::Vector2 stickPos, engine::Vector2 delta, float maxRadius) {
    engine::Vector2 p = stickPos + delta;
    const float length = p.magnitude();
    // Shortens the offset but keeps its direction: (180, 240) has length 300, so a radius of 200
    // makes it (120, 160).
    if (length > maxRadius && length > 0.0f)
        p = p * (maxRadius / length);
    return p;
}

engine::Vector2 MobileControlRules::StickValue(engine::Vector2 stickPos, float deadZone, float maxRadius) {
    const auto zoned = [deadZone](float c) {
        if (std::fabs(c) <= deadZone)
            return 0.0f;
        return c > 0.0f ? c - deadZone : c + deadZone;
    };
    const float scale = deadZone + maxRadius;
    if (scale <= 0.0f)
        return {};
    return {zoned(stickPos.x) / scale, zoned(stickPos.y) / scale};
}

float MobileControlRules::PanelSlideStep(float y, float targetY, float speed, float dt) {
    return Mathf::MoveTowards(y, targetY, speed * dt);
}

int MobileControlRules::NextControlIndex(int current, int count) {
    if (count <= 0)
        return 0;
    const int next = current + 1;
    // With three schemes, 2 leads back to 0; a negative result is also sent to the first.
    return next >= count || next < 0 ? 0 : next;
}

int MobileControlRules::ValidControlIndex(int stored, int count) {
    return stored >= 0 && stored < count ? stored : 0;
}

}  // namespace curbside
