/*
 * Works out one step's pedals, engine speed target, turbo pressure and torque factor purely from
 * the arguments. Nothing is remembered here, so the caller has to keep values such as the engine
 * rpm and the turbo pressure and pass them back in on the next step. RpmRate gives a per-second
 * rate of the kind Approach takes, TurboStep moves its pressure through Approach, and TorqueFactor
 * includes SpeedLimitFactor.
 */
#include "src/vehicles/CarEngineRules.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace curbside {

using engine::Mathf;

CarPedals CarEngineRules::ReadPedals(bool hasControl, bool blockControl, bool automaticGearBox,
                                     int currentGear, float acceleration, float brakeReverse) {
    if (!hasControl || blockControl)
        return {};
    if (automaticGearBox && currentGear < 0)
        return {brakeReverse, acceleration};
    return {acceleration, brakeReverse};
}

float CarEngineRules::TargetRpm(float wheelRpm, float gearRatio, int currentGear, bool hasRGear,
                                bool inHandBrake, float engineRpm, float acceleration) {
    const float w = wheelRpm;
    if (!hasRGear && currentGear == -1)
        return 0.0f;
    // The product is positive when wheels and gear share a sign: −200 rpm in gear −1 gives 200, so
    // reversing counts as closed too. In neutral or with still wheels it is 0, and the engine revs
    // freely unless the handbrake is on.
    if (w * static_cast<float>(currentGear) > 0.0f || inHandBrake)
        return std::abs(w) * std::abs(gearRatio);
    // At 2000 rpm the full pedal aims for 3000, half a pedal for 1500, which lets the revs fall,
    // and no pedal for 0.
    return (engineRpm + 1000.0f) * acceleration;
}

float CarEngineRules::RpmRate(const EngineConfig& engine, float acceleration, float targetRpm,
                              float engineRpm) {
    if (std::abs(acceleration) > 0.1f && targetRpm > engineRpm)
        return engine.RPMEngineToRPMWheelsFast;
    return engine.RPMEngineToRPMWheelsSlow;
}

float CarEngineRules::EngineLoad(float targetRpm, float engineRpm, float acceleration) {
    // The effort saturates at a gap of 300 rpm. A gap of 150 with the pedal at 0.5 gives 0.25.
    return Mathf::Clamp(targetRpm - engineRpm, -300.0f, 300.0f) / 300.0f * acceleration;
}

float CarEngineRules::Approach(float current, float target, float rate, float dt) {
    return Mathf::Lerp(current, target, rate * dt);
}

float CarEngineRules::TurboStep(const EngineConfig& engine, float currentTurbo, float engineRpm,
                                float acceleration, bool inChangeGear, float dt) {
    const float r = engine.CutOffRPM > 0.0f ? Mathf::Clamp01(engineRpm / engine.CutOffRPM) : 0.0f;
    const float target = (inChangeGear || acceleration < 0.2f) ? 0.0f : r;
    // The pressure builds more slowly at low revs: at half the cut-off rpm it heads for 0.5 at
    // half of TurboIncreaseSpeed. Its fall does not depend on the revs.
    const float rate = target > currentTurbo ? r * engine.TurboIncreaseSpeed : engine.TurboDecreaseSpeed;
    return Approach(currentTurbo, target, rate, dt);
}

float CarEngineRules::SpeedLimitFactor(float speedLimit, float currentSpeed) {
    if (speedLimit <= 0.0f)
        return 1.0f;
    // With a limit of 100, a speed of 75 gives 25 / 50 = 0.5. Above the limit the clamp holds 0,
    // so the factor never turns the torque negative.
    return Mathf::Clamp01((speedLimit - currentSpeed) / (0.5f * speedLimit));
}

float CarEngineRules::TorqueFactor(const EngineConfig& engine, float engineRpm, float currentTurbo,
                                   bool inBoost, float tcsMultiplier, float tcsStrength, float currentSpeed) {
    // The curve's axis is in thousands of rpm, so 3000 rpm is looked up at 3.
    const float c = engine.MotorTorqueFromRpmCurve.Evaluate(engineRpm * 0.001f);
    const float b = inBoost ? 1.0f + engine.BoostAdditionalPower : 1.0f;
    const float t = tcsStrength > 0.0f ? tcsMultiplier : 1.0f;
    const float s = SpeedLimitFactor(engine.SpeedLimit, currentSpeed);
    return c * (1.0f + currentTurbo * engine.TurboAdditionalTorque) * b * t * s;
}

float CarEngineRules::StartRpm(float timer, float delay, float minRpm) {
    const float t = delay > 0.0f ? Mathf::Clamp01(timer / delay) : 0.0f;
    // Halfway through the delay the ramp has reached a quarter of minRpm, for example 200 of 800.
    return minRpm * std::min(t * t, 1.0f);
}

}  // namespace curbside
