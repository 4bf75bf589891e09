#pragma once
#include <vector>

#include "src/vehicles/EngineConfig.h"
#include "src/vehicles/GearboxConfig.h"

namespace curbside {

// The gearbox's rules, as pure functions of the values they use.
class CarTransmissionRules {
public:
    CarTransmissionRules() = delete;

    // One ratio per gear from reverse up: entry 0 reverse (negative), entry 1 neutral (0), entry k + 2
    // forward gear k + 1; every forward and reverse ratio includes the final drive. Gear g reads entry
    // g + 1.
    static std::vector<float> BuildRatioTable(const GearboxConfig& gearbox);

    // Torque for one drive wheel. `expected` is the wheel rpm the engine speed corresponds to and
    // `margin` the slack allowed above it; a wheel turning faster than that gets torque of the other
    // sign, which holds it back instead of letting it spin past what the engine can turn it at.
    static float DriveWheelTorque(float torque, float expected, float margin, float wheelRpm);

    // Automatic up-shift: revs past the shift point with the drive wheels on the ground and gripping.
    static bool WantsUpShift(const EngineConfig& engine, float engineRpm, int currentGear, int forwardGears,
                             bool grounded, bool slipping);
    // Automatic down-shift: the rpm the next lower gear would give stays under the shift point by the
    // hysteresis. First gear only drops to neutral when the engine has fallen 10 rpm under idle.
    static bool WantsDownShift(const EngineConfig& engine, float engineRpm, int currentGear,
                               float currentRatio, float lowerRatio);
};

}  // namespace curbside
