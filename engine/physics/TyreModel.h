#pragma once
#include <algorithm>
#include <cmath>
#include <span>

#include "engine/math/Vector2.h"
#include "engine/physics/JointTypes.h"
#include "engine/physics/WheelFrictionCurve.h"

namespace engine {

// The pieces of the tyre and suspension model that do not need a scene: slips, the combined tyre
// force, the suspension force and how a body's weight is shared among its wheels.
namespace tyre {

// Below this ground speed (m/s) slips are measured against it instead of the real speed, and the
// tyre blends into static grip: a crawling or parked car would otherwise see huge slip ratios from
// tiny speeds and the tyre would act as a viscous damper that lets the car creep.
inline constexpr float kLowSpeed = 1.0f;

// Slip ratio: (wheel surface speed − ground speed) / ground speed. Positive while the wheel drives
// or spins, negative while it brakes or locks.
inline float ForwardSlip(float surfaceSpeed, float forwardSpeed) {
    return (surfaceSpeed - forwardSpeed) / std::max(std::fabs(forwardSpeed), kLowSpeed);
}
// The arc tangent the tyre solver uses, one value of the four-at-a-time form it solves wheels with
// (engine/physics/TyreLanes.h), so a wheel gets the same slip angle either way; it gives the bits of
// the C library's atanf where that is the classic single-precision one (glibc), within an ulp of
// the true value anywhere.
float ArcTangent(float x);
// atan2(sidewaysSpeed, reference) for a reference speed above 0, taken as the arc tangent of the
// ratio with the side speed's sign, which is how the library's atan2 works it out for a positive x:
// the same value, without its layers of calls around the atan, which the tyre solver paid for every
// wheel in every sub-step.
inline float SlipAngle(float sidewaysSpeed, float reference) {
    return std::copysign(ArcTangent(std::fabs(sidewaysSpeed / reference)), sidewaysSpeed);
}
// Slip angle in radians; positive when the contact patch slides toward the wheel's right.
inline float SidewaysSlip(float sidewaysSpeed, float forwardSpeed) {
    return SlipAngle(sidewaysSpeed, std::max(std::fabs(forwardSpeed), kLowSpeed));
}

// Tyre force per unit of normal load (x forward, y sideways toward the right) for a combined slip.
// Each slip is measured in units of its curve's peak slip; the force follows the direction of the
// combined slip and each component takes its magnitude from its own curve at the combined slip, so
// the resultant always stays inside the friction ellipse spanned by the two curves' peaks. A
// locked wheel therefore loses its side grip, as a real one does.
// (The tyre solver calls this for every wheel in every sub-step, so these few are inline.)
Vector2 CombinedForce(float forwardSlip, float sidewaysSlip, const WheelFrictionCurve& forward,
                      const WheelFrictionCurve& sideways);
// The same with each curve's extremum slip, kept above 1e-6, already at hand.
inline Vector2 CombinedForceScaled(float forwardSlip, float sidewaysSlip, const WheelFrictionCurve& forward,
                                   const WheelFrictionCurve& sideways, float forwardScale,
                                   float sidewaysScale) {
    float sx = forwardSlip / forwardScale;
    float sy = sidewaysSlip / sidewaysScale;
    float rho = std::sqrt(sx * sx + sy * sy);
    if (rho < 1e-9f)
        return {0.0f, 0.0f};
    float fx = forward.Evaluate(rho * forward.extremumSlip) * (sx / rho);
    float fy = sideways.Evaluate(rho * sideways.extremumSlip) * (sy / rho);
    // The sideways force opposes the sideways slide.
    return {fx, -fy};
}
inline Vector2 CombinedForce(float forwardSlip, float sidewaysSlip, const WheelFrictionCurve& forward,
                             const WheelFrictionCurve& sideways) {
    return CombinedForceScaled(forwardSlip, sidewaysSlip, forward, sideways,
                               std::max(forward.extremumSlip, 1e-6f), std::max(sideways.extremumSlip, 1e-6f));
}

// Scales (fx, fy) back onto the ellipse with semi-axes (maxX, maxY) when it lies outside.
inline Vector2 ClampToEllipse(Vector2 force, float maxX, float maxY) {
    if (maxX <= 0.0f || maxY <= 0.0f) {
        return {maxX > 0.0f ? std::clamp(force.x, -maxX, maxX) : 0.0f,
                maxY > 0.0f ? std::clamp(force.y, -maxY, maxY) : 0.0f};
    }
    float ex = force.x / maxX, ey = force.y / maxY;
    float e = ex * ex + ey * ey;
    if (e <= 1.0f)
        return force;
    float k = 1.0f / std::sqrt(e);
    return {force.x * k, force.y * k};
}

// Share of static grip (0…1): full while the contact barely moves, none from kLowSpeed on.
inline float StaticGripWeight(float forwardSpeed, float surfaceSpeed, float sidewaysSpeed) {
    float u = std::max({std::fabs(forwardSpeed), std::fabs(surfaceSpeed), std::fabs(sidewaysSpeed)});
    return std::clamp(1.0f - u / kLowSpeed, 0.0f, 1.0f);
}

// Distance along the suspension line at which a tyre with a rounded crown of radius `crownRadius`
// touches a ground plane that the line meets at `lineDistance`, when the cosine of the angle between
// the suspension axis and the ground normal is `cosLean`. Upright the two agree; leaning, the crown
// rolls onto its shoulder and touches `crownRadius` × (1 / cos − 1) sooner. A ground facing the wheel
// edge-on (cos below kMinCrownCos) is taken at kMinCrownCos.
inline constexpr float kMinCrownCos = 0.2f;
float CrownDistance(float lineDistance, float cosLean, float crownRadius);

// Moment of inertia of a wheel about its axle (a uniform disc), kg·m².
float WheelInertia(float mass, float radius);

// Suspension force along the suspension axis, N (never pulling). `compression` is metres from full
// extension, `compressionSpeed` m/s (positive while compressing). The spring holds `sprungMass`
// at the target position (0 = fully extended, 1 = fully compressed) under `gravityAlong` (m/s², the
// part of gravity pushing along the suspension), and the damper never does more in one step of
// `dt` than stop the compression speed of the sprung mass, so stiff dampers stay stable.
float SuspensionForce(const JointSpring& spring, float suspensionDistance, float compression,
                      float compressionSpeed, float sprungMass, float gravityAlong, float dt);

// Splits `totalMass` among wheels at the given horizontal positions relative to the centre of mass
// (x right, y forward, body frame) so that the weights balance about the centre of mass, spread
// as evenly as that allows; no share is negative. Writes one mass per position.
void SprungMasses(std::span<const Vector2> positions, float totalMass, std::span<float> masses);

}  // namespace tyre
}  // namespace engine
