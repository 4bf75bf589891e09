#pragma once
#include <string>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "src/player/CameraPreset.h"

namespace curbside {

// The follow camera's per-frame formulas, kept free of scene objects so each rule can be checked on
// its own. CameraController strings them together in frame order.
class CameraRules {
public:
    CameraRules() = delete;

    // Key of the persisted view choice: "CameraIndex" followed by the player number.
    static std::string CameraIndexKey(int playerIndex);
    // The preset after `current`, wrapping to the first after the last.
    static int NextPresetIndex(int current, int count);

    // The car's speed over 100 m/s, within 0..1: how much of the speed effects apply.
    static float SpeedFactor(float speed);

    // Yaw that follows a drift: the multiplier's share of the drift angle up to 90 degrees,
    // blending into the full angle at 180 so a car sliding backwards is seen from behind its motion.
    static float DriftYaw(float velocityAngle, float multiplier);

    // The yaw and pitch the pivots head for, and how long a hand-turned view is still held.
    struct ViewTargets {
        float yaw = 0;    // degrees
        float pitch = 0;  // degrees
        float timer = 0;  // s of hold left
    };
    // Hand turning: while the player turns the view, the input adds to the yaw and pitch (within
    // the preset's pitch range; a turn after the hold ran out starts from the default view) and the
    // hold time starts again. Afterwards the view is held, the hold running down only while the car
    // moves faster than 1 m/s. Returns true when neither applies and the automatic view takes over.
    static bool ManualViewStep(ViewTargets& t, bool manual, engine::Vector2 view, float speed, float dt,
                               const CameraPreset& p, float holdTime);

    struct AutoYawInput {
        bool moving = false;              // horizontal speed squared above 0.1
        bool grounded = false;            // any wheel on the ground
        bool reversing = false;           // the car is in reverse gear
        bool rightHandSeat = false;       // first-person view with the driver seated right of centre
        float speed = 0;                  // CurrentSpeed, m/s
        float velocityAngle = 0;          // VelocityAngle, degrees
        float rotationMultiplier = 0.5f;  // AdditionalRotationMultiplier
    };
    // Yaw target of the automatic view: straight ahead when standing or airborne, looking back when
    // reversing (to the driver's side in first person), following the drift otherwise; unchanged
    // while rolling at 1 m/s or less.
    static float AutoYawTarget(float current, const AutoYawInput& in);

    // The rig's up direction for the mean ground normal under the wheels: upright up to 30 degrees
    // of slope, the ground's normal from 90 degrees on, blended between.
    static engine::Vector3 BlendedUp(engine::Vector3 groundNormal);

    // Field of view the camera heads for: the standard view, widened by boost and by speed.
    static float TargetFieldOfView(const CameraPreset& p, bool inBoost, float acceleration, float speed);

    // The smoothed speed change per physics step after one more step with change d.
    static float SmoothSpeedDelta(float smoothed, float d, float lerp);
    // How far the holder moves back (positive) or forward (negative) along its local z for a
    // smoothed speed change: back while speeding up, forward while slowing down.
    static float GForceOffset(float carSpeedDelta, const CameraPreset& p);

    // Where the camera goes when a wall was hit at `hitPoint`: the margin closer to the rig root, or
    // the root itself when the wall is nearer than the margin.
    static engine::Vector3 PullInFront(engine::Vector3 hitPoint, engine::Vector3 root, float margin);

    // First-person yaw after one frame of unscaled time u, approaching the target within the
    // look-back limit. A target exactly at the limit leaves the yaw where it is.
    static float FirstPersonYawStep(float limited, float target, float limit, float rate, float u);
    // Sideways shift of the first-person yaw pivot: the head leans out as the driver looks back.
    static engine::Vector3 HeadLean(float limited, const CameraPreset& p);

    // How strongly the camera shakes at this speed, 0..1; 1 below the start speed too, so the shake
    // settles back to rest quickly.
    static float ShakeRate(float speed, const CameraPreset& p);
    // One frame of shake: picks a new random offset within the radius (scaled by the rate) once the
    // last one was reached, or rest below the start speed, and moves the current offset towards it.
    static void ShakeStep(engine::Vector3& current, engine::Vector3& target, float speed,
                          const CameraPreset& p, float dt);
};

}  // namespace curbside
