#pragma once
#include "engine/math/Vector3.h"
#include "src/vehicles/BikeConfig.h"

namespace curbside {

// The two-wheeler's formulas, free of the scene so each can be checked on its own.
class BikeRules {
public:
    BikeRules() = delete;

    // Lean in degrees about the bike's forward axis between the ground normal and the bike's up:
    // positive leaning left, negative leaning right (the sign of (n × up) · forward). Pitch (a
    // wheelie, a slope ahead) is not lean.
    static float LeanAngle(engine::Vector3 groundNormal, engine::Vector3 up, engine::Vector3 forward);
    // The lean the rider aims for, degrees. On the front wheel the bike leans with the way it is
    // carried round (the velocity angle, full at 5°); in the air the steering sets it.
    static float TargetLean(float speedRollAngle, bool frontGrounded, float velocityAngle, float horizontal);
    // Roll rate about the forward axis, rad/s: the curve at the size of the error, signed by it.
    static float RollRate(const BikeConfig& bike, float leanError);
    // How far (0 … 1) the centre of mass goes from the shift point back toward the rest point, for a
    // rider leaning forward (pitch > 0) or back (pitch < 0); `h` is the front wheel's height over the
    // rear's divided by the fade height. 1 with no lean at all.
    static float ComReturnFraction(float pitch, float h);
    // A crash: a velocity change within one step above the limit, or on the ground rolling back too
    // fast or leaning past the limit (when there is one).
    static bool IsCrash(const BikeConfig& bike, engine::Vector3 velocityChange, float localForwardSpeed,
                        bool grounded, float lean = 0.0f);
    // The forward speed after one step of the slow reverse, m/s (at most 5 m/s² toward the target).
    static float ReverseSpeed(const BikeConfig& bike, float forwardSpeed, float brakeReverse, float dt);
    // The wheels' sideways position in the bike at a lean, m.
    static float WheelOffset(const BikeConfig& bike, float lean);
};

}  // namespace curbside
