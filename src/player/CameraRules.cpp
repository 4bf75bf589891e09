/*
 * Calculates the follow camera's view angles, field of view, offsets and shake from the arguments
 * alone, with no state kept here between calls. ManualViewStep() and ShakeStep() update values
 * passed by reference, so the caller must hand the same ones back at each step. Smoothing
 * functions likewise take the previous result and return the next.
 */
#include "src/player/CameraRules.h"

#include <fmt/format.h>

#include "engine/core/Random.h"
#include "engine/math/Mathf.h"

namespace curbside {

using engine::Mathf;
using engine::Vector3;

std::string CameraRules::CameraIndexKey(int playerIndex) {
    return fmt::format("CameraIndex{}", playerIndex);
}

// An index of -1 leads to 0, and so does a count of 0, so the result is a valid index only for a
// non-empty list.
int CameraRules::NextPresetIndex(int current, int count) {
    int next = current + 1;
    return next >= count ? 0 : next;
}

float CameraRules::SpeedFactor(float speed) {
    return Mathf::Clamp01(speed / 100.0f);
}

// Up to 90 degrees the multiplier applies in full, then it fades out until 180 is followed whole.
// With 0.5, 60 gives 30 and 135 gives 67.5 + 67.5 * 0.5 = 101.25.
float CameraRules::DriftYaw(float velocityAngle, float multiplier) {
    float a = velocityAngle;
    float m = a * multiplier;
    return m + (a - m) * Mathf::Clamp01((Mathf::Abs(a) - 90.0f) / 90.0f);
}

bool CameraRules::ManualViewStep(ViewTargets& t, bool manual, engine::Vector2 view, float speed, float dt,
                                 const CameraPreset& p, float holdTime) {
    if (manual) {
        // An expired hold means the old angles came from automatic turning, so manual input starts
        // again from straight ahead.
        if (t.timer <= 0) {
            t.yaw = 0;
            t.pitch = 0;
        }
        t.yaw += view.x;
        t.pitch = Mathf::Clamp(t.pitch - view.y, p.MinVerticalAngle, p.MaxVerticalAngle);
        t.timer = holdTime;
        return false;
    }
    if (t.timer > 0) {
        // The hold runs down only above speed 1, so a view chosen at a standstill stays.
        if (speed > 1)
            t.timer -= dt;
        return false;
    }
    return true;
}

float CameraRules::AutoYawTarget(float current, const AutoYawInput& in) {
    if (!in.moving || !in.grounded)
        return 0.0f;
    if (in.reversing)
        return in.rightHandSeat ? -180.0f : 180.0f;
    if (in.speed > 1.0f)
        return DriftYaw(in.velocityAngle, in.rotationMultiplier);
    // Between standstill and speed 1 the last target is kept.
    return current;
}

Vector3 CameraRules::BlendedUp(Vector3 groundNormal) {
    float alpha = Vector3::Angle(groundNormal, Vector3::up());
    // Slopes up to 30 degrees leave the up vector alone, 60 mixes it half and half, and 90 or more
    // uses the ground normal. The mix is not normalized.
    float f = Mathf::Clamp01((alpha - 30.0f) / 60.0f);
    return Vector3::up() + (groundNormal - Vector3::up()) * f;
}

float CameraRules::TargetFieldOfView(const CameraPreset& p, bool inBoost, float acceleration, float speed) {
    float b = inBoost ? Mathf::Clamp01(acceleration) : 0.0f;
    return p.StandardFOV + b * (p.BoostFOV - p.StandardFOV) + SpeedFactor(speed) * p.SpeedFOVOffset;
}

float CameraRules::SmoothSpeedDelta(float smoothed, float d, float lerp) {
    return smoothed + (d - smoothed) * Mathf::Clamp01(lerp);
}

float CameraRules::GForceOffset(float carSpeedDelta, const CameraPreset& p) {
    float multiplier = carSpeedDelta > 0.0f ? p.AccelerationGForceMultiplier : p.BrakeGForceMultiplier;
    return carSpeedDelta * multiplier;
}

Vector3 CameraRules::PullInFront(Vector3 hitPoint, Vector3 root, float margin) {
    Vector3 toRoot = root - hitPoint;
    float distance = toRoot.magnitude();
    // Also keeps the division below from meeting a zero distance.
    if (distance <= margin)
        return root;
    return hitPoint + toRoot * (margin / distance);
}

float CameraRules::FirstPersonYawStep(float limited, float target, float limit, float rate, float u) {
    // A target exactly on the limit holds the current yaw.
    if (Mathf::Abs(target) == limit)
        return limited;
    return limited + Mathf::Clamp01(u * rate) * (Mathf::Clamp(target, -limit, limit) - limited);
}

Vector3 CameraRules::HeadLean(float limited, const CameraPreset& p) {
    if (p.LookingBackLimitAngle == 0.0f)
        return Vector3::zero();
    return {p.LookingBackXOffset * limited / p.LookingBackLimitAngle, 0.0f, 0.0f};
}

float CameraRules::ShakeRate(float speed, const CameraPreset& p) {
    // Below the start speed the rate is 1 so that ShakeStep() can bring the holder back to rest at
    // full pace.
    if (speed < p.MinSpeedForStartShake)
        return 1.0f;
    float span = p.MaxSpeedForMaxShake - p.MinSpeedForStartShake;
    if (span <= 0.0f)
        return 1.0f;
    return Mathf::Clamp01((speed - p.MinSpeedForStartShake) / span);
}

void CameraRules::ShakeStep(Vector3& current, Vector3& target, float speed, const CameraPreset& p, float dt) {
    float k = ShakeRate(speed, p);
    if (speed < p.MinSpeedForStartShake) {
        target = Vector3::zero();
    } else if ((current - target).sqrMagnitude() < 1e-10f) {
        target = {k * engine::Random::Range(-p.ShakeCameraRadius.x, p.ShakeCameraRadius.x),
                  k * engine::Random::Range(-p.ShakeCameraRadius.y, p.ShakeCameraRadius.y), 0.0f};
    }
    current = Vector3::MoveTowards(current, target, k * p.ShakeSpeed * dt);
}

}  // namespace curbside
