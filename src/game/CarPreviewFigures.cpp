/*
 * Works out a car's menu figures from its live components and formats them as text. Read gathers
 * the name, mass and driven wheels, and passes the engine settings and wheel positions to static
 * helpers that need no car. It has to run while the car still has its wheels and rigid body.
 */
#include "src/game/CarPreviewFigures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/CarEngineRules.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

namespace {
constexpr float kRpmStep = 25.0f;             // rpm between samples of the torque curve
constexpr float kKilowattsPerHp = 0.745700f;  // mechanical horsepower
constexpr float kRadPerSecPerRpm = 2.0f * 3.14159265f / 60.0f;
}  // namespace

// Samples the curve instead of solving it, so the peak is accurate to one rpm step. If no sample
// gives positive power, both the result and atRpm are 0.
float CarPreviewFigures::PeakPowerKilowatts(const EngineConfig& engine, float* atRpm) {
    const float turbo = engine.EnableTurbo ? 1.0f : 0.0f;
    float best = 0.0f, bestRpm = 0.0f;
    const float lo = std::max(0.0f, engine.MinRPM), hi = std::max(lo, engine.MaxRPM);
    // The clamp makes the top of the range a sample too: from 800 to 6510 rpm it visits 800, 825
    // and so on to 6500, then 6510, and stops. With equal limits it takes one sample.
    for (float rpm = lo;; rpm = std::min(hi, rpm + kRpmStep)) {
        // The same torque the engine step uses, standing still and without traction control.
        const float torque = engine.MaxMotorTorque *
                             CarEngineRules::TorqueFactor(engine, rpm, turbo, false, 1.0f, 0.0f, 0.0f);
        // Newton metres times radians per second gives watts: 150 at 6000 rpm is 150 × 628.3 ×
        // 0.001, about 94.2 kW.
        const float kw = torque * rpm * kRadPerSecPerRpm * 0.001f;
        // Strictly greater, so on a flat peak the lowest rpm is reported.
        if (kw > best) {
            best = kw;
            bestRpm = rpm;
        }
        if (rpm >= hi)
            break;
    }
    if (atRpm)
        *atRpm = bestRpm;
    return best;
}

std::optional<DriveType> CarPreviewFigures::DriveOf(const std::vector<float>& drivenWheelZ) {
    bool front = false, rear = false;
    // A wheel exactly at the car's origin (z = 0) counts as front.
    for (float z : drivenWheelZ) (z >= 0.0f ? front : rear) = true;
    if (front && rear)
        return DriveType::AWD;
    if (front)
        return DriveType::FWD;
    if (rear)
        return DriveType::RWD;
    return std::nullopt;
}

const char* CarPreviewFigures::DriveName(std::optional<DriveType> drive) {
    if (!drive)
        return "none";
    switch (*drive) {
        case DriveType::FWD:
            return "front wheels";
        case DriveType::RWD:
            return "rear wheels";
        case DriveType::AWD:
            return "all wheels";
    }
    return "none";
}

CarPreviewFigures CarPreviewFigures::Read(const CarController& car) {
    CarPreviewFigures f;
    f.Name = car.VehicleName.empty() ? car.gameObject()->name() : car.VehicleName;
    f.PeakPowerKw = PeakPowerKilowatts(car.Engine, &f.PeakPowerRpm);
    if (const auto* rb = car.GetComponent<engine::Rigidbody>())
        f.MassKg = rb->mass();
    std::vector<float> driven;
    const engine::Transform* root = car.transform();
    // Positions are taken into the car's own frame, so z tells front from rear wherever the car
    // stands or faces.
    for (const auto& wheel : car.Wheels)
        if (wheel && wheel->DriveWheel)
            driven.push_back(root->InverseTransformPoint(wheel->transform()->position()).z);
    f.Drive = DriveOf(driven);
    return f;
}

std::string CarPreviewFigures::Text() const {
    return fmt::format("Power: {:.0f} kW ({:.0f} hp)\nWeight: {:.0f} kg\nDrive: {}", PeakPowerKw,
                       PeakPowerKw / kKilowattsPerHp, MassKg, DriveName(Drive));
}

}  // namespace curbside
