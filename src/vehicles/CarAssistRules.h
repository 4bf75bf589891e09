#pragma once

namespace curbside {

// How the brake step treats the wheels this step.
enum class CarBrakeMode {
    HandBrake,   ///< only the handbrake wheels, at their full torque
    BothPedals,  ///< both pedals at low speed: driven wheels free, the others hold
    AntiLock,    ///< foot brake with wheels past the slip threshold released
    FootBrake,   ///< the foot brake on every wheel
};

// The boost after one engine step.
struct CarBoostState {
    bool inBoost = false;
    float amount = 0.0f;  ///< s of boost left
};

// Traction control, anti-lock brakes and boost, as pure functions of the values they use.
class CarAssistRules {
public:
    CarAssistRules() = delete;

    // Torque factor 0 … 1 from the mean normalised forward slip of the drive wheels: a stronger TCS
    // cuts in at a smaller slip. 1 when the TCS is off or the driver is not on the accelerator.
    static float TcsMultiplier(float tcs, float acceleration, float meanForwardSlipNormalized);

    // Normalised forward slip above which the anti-lock releases a wheel (1.6 at full strength).
    static float AbsThreshold(float abs) { return 2.8f - 1.2f * abs; }

    static CarBrakeMode SelectBrakeMode(bool inHandBrake, float currentAcceleration, float currentBrake,
                                        float currentSpeed, float abs);

    // Boost for one step while the engine runs. A blocked control keeps the boost off but does not
    // spend it.
    static CarBoostState BoostStep(bool enableBoost, bool hasControl, bool boostHeld, bool blockControl,
                                   float boostAmount, float dt);
};

}  // namespace curbside
