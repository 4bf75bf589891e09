#pragma once
#include <optional>
#include <string>
#include <vector>

#include "src/foundation/DriveType.h"
#include "src/vehicles/EngineConfig.h"

namespace curbside {

class CarController;

// What the menu tells about a car: its name, its peak power, its weight and which wheels drive.
// Read from the car's components once, when the preview is made.
struct CarPreviewFigures {
    std::string Name;
    float PeakPowerKw = 0.0f;   ///< kW, at full turbo pressure and without boost
    float PeakPowerRpm = 0.0f;  ///< rpm where that peak lies
    float MassKg = 0.0f;        ///< kg, the body's mass
    std::optional<DriveType> Drive;  ///< none when no wheel is driven

    // The figures of a car (its own object's rigid body, its wheels).
    static CarPreviewFigures Read(const CarController& car);

    // Peak of torque × engine speed between idle and the top of the rev range, at full turbo pressure
    // when the engine has a turbo; `atRpm` gets where it lies.
    static float PeakPowerKilowatts(const EngineConfig& engine, float* atRpm = nullptr);
    // Which axles drive, from the driven wheels' positions along the car (m, +z forward).
    static std::optional<DriveType> DriveOf(const std::vector<float>& drivenWheelZ);
    static const char* DriveName(std::optional<DriveType> drive);

    // "Power: 96 kW (129 hp)", "Weight: 1150 kg", "Drive: front wheels", one a line.
    std::string Text() const;
};

}  // namespace curbside
