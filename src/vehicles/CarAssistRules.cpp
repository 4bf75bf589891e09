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
