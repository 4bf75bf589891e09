#pragma once
#include "engine/math/Vector2.h"

namespace curbside {

// The on-screen controls' formulas, kept free of scene objects so each can be checked on its own:
// tilt steering, the steering wheel's rotation and output, the virtual stick, and the slide of the
// buttons panel. The control components string them together in frame order.
class MobileControlRules {
public:
    MobileControlRules() = delete;

    // --- tilt steering ---
    // Steering angle (degrees, within ±90) asked for by the accelerometer's x reading (units of
    // gravity): the tilt beyond the dead zone, full at maxAngle past it.
    static float TiltSteerAngle(float accelerometerX, float deadZone, float maxAngle);
    // The car's drift angle is added while it rolls forward faster than 1 m/s, its handbrake is off
    // and it is not sliding sideways or backwards (|velocity angle| < 90), so the player's tilt
    // steers against the slide.
    static bool CounterSteerApplies(bool carBound, bool inHandBrake, float speed, float velocityAngle);
    // One frame of the smoothed steering value following angle a (degrees) at `rate` per second.
    static float TiltSmoothStep(float current, float a, float rate, float dt);

    // --- on-screen wheel ---
    // Signed angle (degrees) from `prev` to `v`, both from the finger to the wheel's centre: positive
    // counter-clockwise on screen (y up); 0 when either has no length.
    static float WheelTurnDelta(engine::Vector2 prev, engine::Vector2 v);
    // Where a released wheel settles: the drift share (velocity angle / 90) while the car follows
    // it, else straight; in wheel degrees.
    static float WheelRestAngle(float driftShare, bool follow, float maxSteerWheelAngle);
    // Steering value of the wheel: the followed drift share minus the wheel's turn, within ±1. A
    // wheel turned counter-clockwise (positive angle) steers left.
    static float WheelHorizontal(float driftShare, bool follow, float currentAngle, float maxSteerWheelAngle);

    // --- virtual stick ---
    // Adds a drag movement to the knob offset, keeping it within maxRadius of the centre.
    static engine::Vector2 StickMove(engine::Vector2 stickPos, engine::Vector2 delta, float maxRadius);
    // Stick output: each axis moved towards 0 by the dead zone, over (deadZone + maxRadius).
    static engine::Vector2 StickValue(engine::Vector2 stickPos, float deadZone, float maxRadius);

    // --- buttons panel ---
    // One frame of the panel's slide towards the target: at most speed × dt, landing exactly.
    static float PanelSlideStep(float y, float targetY, float speed, float dt);

    // The scheme after `current` among `count`, wrapping to the first after the last.
    static int NextControlIndex(int current, int count);
    // A stored scheme index that names no scheme (an old or edited save) falls back to the first.
    static int ValidControlIndex(int stored, int count);
};

}  // namespace curbside
