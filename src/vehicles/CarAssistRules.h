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

// The traction control after one engine step.
struct CarTcsState {
    float factor = 1.0f;     ///< 0 … 1 torque factor for the drive wheels
    float breakaway = 0.0f;  ///< factor the wheels broke loose at; 0 = no re-application due
    bool cutting = false;    ///< the wheels were past their peak in the last step
};

// Traction control, anti-lock brakes and boost, as pure functions of the values they use.
class CarAssistRules {
public:
    CarAssistRules() = delete;

    // Torque factor 0 … 1 from the mean normalised forward slip of the drive wheels: a stronger TCS
    // cuts in at a smaller slip. 1 when the TCS is off or the driver is not on the accelerator.
    static float TcsMultiplier(float tcs, float acceleration, float meanForwardSlipNormalized);

    // Traction control for one engine step, from the mean unsmoothed normalised slip the drive wheels
    // had over the physics step just done. A wheel spins up past its grip within one step and grips
    // again within the next, so the torque the slip rule gives at once is an on-off signal: the
    // rule cuts at once, but the torque comes back the way an anti-lock brake reopens — straight to
    // a share of the factor the wheels broke loose at, then climbing by `TcsReapplyRate` per second,
    // so the tyres spend most of the time just under their grip peak.
    static CarTcsState TcsStep(const CarTcsState& state, float tcs, float acceleration, float meanSlipNormalized,
                               float dt);
    static constexpr float TcsReapplyShare = 0.7f;  ///< of the breakaway factor, at once
    static constexpr float TcsReapplyRate = 1.0f;   ///< factor per second after that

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
