#include "src/vehicles/CarAssistRules.h"

#include <algorithm>

#include "engine/math/Mathf.h"

namespace curbside {

namespace {
// Both pedals below this speed (m/s) spin the driven wheels against the held ones.
constexpr float kBothPedalsMaxSpeed = 5.0f;
}  // namespace

float CarAssistRules::TcsMultiplier(float tcs, float acceleration, float meanForwardSlipNormalized) {
    if (tcs > 0.0f && acceleration > 0.1f)
        return engine::Mathf::Clamp01(4.0f - tcs - 2.0f * meanForwardSlipNormalized);
    return 1.0f;
}

CarTcsState CarAssistRules::TcsStep(const CarTcsState& state, float tcs, float acceleration,
                                    float meanSlipNormalized, float dt) {
    if (!(tcs > 0.0f && acceleration > 0.1f))
        return {};  // nothing to hold back: a new press starts from full torque
    const float allowed = TcsMultiplier(tcs, acceleration, meanSlipNormalized);
    CarTcsState next = state;
    if (allowed < 1.0f && allowed <= state.factor) {
        // The wheels are past their peak: cut at once, and remember what broke them loose.
        if (!state.cutting)
            next.breakaway = state.factor;
        next.factor = allowed;
        next.cutting = true;
        return next;
    }
    next.cutting = false;
    if (state.breakaway <= 0.0f) {
        next.factor = allowed;
        return next;
    }
    const float from = state.cutting ? std::max(state.factor, TcsReapplyShare * state.breakaway)
                                     : state.factor + TcsReapplyRate * dt;
    next.factor = std::min(allowed, from);
    if (next.factor >= 1.0f)
        next.breakaway = 0.0f;  // back at full torque
    return next;
}

CarBrakeMode CarAssistRules::SelectBrakeMode(bool inHandBrake, float currentAcceleration, float currentBrake,
                                             float currentSpeed, float abs) {
    if (inHandBrake)
        return CarBrakeMode::HandBrake;
    if (currentAcceleration > 0.0f && currentBrake > 0.0f && currentSpeed < kBothPedalsMaxSpeed)
        return CarBrakeMode::BothPedals;
    if (abs > 0.0f && currentBrake > 0.0f)
        return CarBrakeMode::AntiLock;
    return CarBrakeMode::FootBrake;
}

CarBoostState CarAssistRules::BoostStep(bool enableBoost, bool hasControl, bool boostHeld, bool blockControl,
                                        float boostAmount, float dt) {
    if (enableBoost && hasControl && boostHeld && boostAmount > 0.0f) {
        if (blockControl)
            return {false, boostAmount};
        return {true, std::max(0.0f, boostAmount - dt)};
    }
    return {false, boostAmount};
}

}  // namespace curbside
