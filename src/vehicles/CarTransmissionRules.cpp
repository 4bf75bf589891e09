/*
 * Computes gear ratios, drive-wheel torque and automatic shift decisions from the arguments alone,
 * keeping nothing between calls.
 */
#include "src/vehicles/CarTransmissionRules.h"

#include <cmath>

namespace curbside {

// Forward ratios 3 and 2, reverse 3 and main ratio 4 give {-12, 0, 12, 8}.
std::vector<float> CarTransmissionRules::BuildRatioTable(const GearboxConfig& gearbox) {
    std::vector<float> table(gearbox.GearsRatio.size() + 2, 0.0f);
    table[0] = -(gearbox.ReversGearRatio * gearbox.MainRatio);
    table[1] = 0.0f;
    for (std::size_t k = 0; k < gearbox.GearsRatio.size(); ++k)
        table[k + 2] = gearbox.GearsRatio[k] * gearbox.MainRatio;
    return table;
}

float CarTransmissionRules::DriveWheelTorque(float torque, float expected, float margin, float wheelRpm) {
    // Only a wheel turning the expected way is held back: torque 100, expected 900, margin 100 and
    // 1500 rpm give k = 1.5 and torque -50.
    if (expected != 0.0f && expected * wheelRpm >= 0.0f) {
        const float k = std::abs(wheelRpm) / (margin + std::abs(expected));
        if (k >= 1.0f)
            return torque * (1.0f - k);
    }
    return torque;
}

bool CarTransmissionRules::WantsUpShift(const EngineConfig& engine, float engineRpm, int currentGear,
                                        int forwardGears, bool grounded, bool slipping) {
    return grounded && !slipping && engineRpm > engine.RPMToNextGear && currentGear >= 0 &&
           currentGear < forwardGears;
}

bool CarTransmissionRules::WantsDownShift(const EngineConfig& engine, float engineRpm, int currentGear,
                                          float currentRatio, float lowerRatio) {
    if (currentGear < 1)
        return false;
    if (currentGear == 1 && engineRpm + 10.0f > engine.MinRPM)
        return false;
    // Guards the division below.
    if (currentRatio == 0.0f)
        return false;
    // From ratio 8 to 12, 3000 rpm becomes 4500, and 6500 > 4500 + 500 allows the shift; 4000 rpm
    // becomes 6000 and does not.
    const float p = engineRpm / currentRatio * lowerRatio;
    return engine.RPMToNextGear > p + engine.RPMToPrevGearDiff;
}

}  // namespace curbside
