#pragma once
#include "src/vehicles/EngineConfig.h"

namespace curbside {

// The two pedals as the engine and brakes use them this step.
struct CarPedals {
    float acceleration = 0.0f;  ///< the pedal that drives, 0 … 1
    float brake = 0.0f;         ///< the pedal that brakes, 0 … 1
};

// The engine's rules, as pure functions of the values they use, so each can be checked on its own.
class CarEngineRules {
public:
    CarEngineRules() = delete;

    // Which pedal drives: with the automatic box in reverse the brake pedal drives and the accelerator
    // brakes, so the driver keeps "brake = backwards" without ever touching a gear lever. No control
    // source, or a blocked one, gives no pedals at all.
    static CarPedals ReadPedals(bool hasControl, bool blockControl, bool automaticGearBox, int currentGear,
                                float acceleration, float brakeReverse);

    // The rpm the engine heads for. When the drive wheels turn the way the gear drives them (or the
    // handbrake holds them), the clutch is closed and the wheels set the engine speed; otherwise the
    // clutch slips and the engine revs freely from where it is, by the accelerator. A car without a
    // reverse gear that is put into reverse gets 0.
    static float TargetRpm(float wheelRpm, float gearRatio, int currentGear, bool hasRGear, bool inHandBrake,
                           float engineRpm, float acceleration);

    // Per second: fast while the driver asks for more revs, slow otherwise.
    static float RpmRate(const EngineConfig& engine, float acceleration, float targetRpm, float engineRpm);

    // Signed effort, −1 … 1, for the engine sound: how hard the engine pulls toward its target.
    static float EngineLoad(float targetRpm, float engineRpm, float acceleration);

    // Moves `current` toward `target` by the fraction rate × dt (limited to [0, 1]) of the gap.
    static float Approach(float current, float target, float rate, float dt);

    // The turbo pressure after one step.
    static float TurboStep(const EngineConfig& engine, float currentTurbo, float engineRpm,
                           float acceleration, bool inChangeGear, float dt);

    // 1 up to half the speed limit, falling to 0 at the limit; 1 when there is no limit.
    static float SpeedLimitFactor(float speedLimit, float currentSpeed);

    // The torque factor: curve value × turbo × boost × traction control × speed limit.
    static float TorqueFactor(const EngineConfig& engine, float engineRpm, float currentTurbo, bool inBoost,
                              float tcsMultiplier, float tcsStrength, float currentSpeed);

    // Engine speed during the start routine: a t² ramp from 0 to idle over the start delay.
    static float StartRpm(float timer, float delay, float minRpm);

    // A backfire happens when the drawn number r (uniform in [0, 1]) does not exceed the probability.
    static bool BackfireFires(float probability, float r) { return probability >= r; }
};

}  // namespace curbside
