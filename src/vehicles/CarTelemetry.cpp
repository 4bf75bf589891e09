#include "src/vehicles/CarTelemetry.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

CarTelemetry::~CarTelemetry() {
    Close();
}

bool CarTelemetry::Open(const std::filesystem::path& file, std::string& error) {
    Close();
    file_ = std::fopen(file.string().c_str(), "w");
    if (!file_) {
        error = fmt::format("{}: {}", file.string(), std::strerror(errno));
        return false;
    }
    fmt::print(file_, "{}\n", kHeader);
    BindCar();
    t_ = 0.0f;
    rows_ = 0;
    return true;
}

void CarTelemetry::FixedUpdate() {
    if (!file_)
        return;
    if (!car_)
        BindCar();
    const CarController* car = car_.get();
    if (!car)
        return;
    const engine::Vector3 p = car->transform()->position();
    const float yawRate = car->RB ? car->RB->angularVelocity().y : 0.0f;
    fmt::print(file_,
               "{:.3f},{:.4f},{:.4f},{:.4f},{:.4f},{:.3f},{:.4f},{:.1f},{},{:.3f},{:.3f},{:.3f},{:d},{:d},{:."
               "3f},{:d},{:.3f},{:d},{:.3f},{:.3f}\n",
               t_, p.x, p.y, p.z, car->CurrentSpeed, car->VelocityAngle, yawRate, car->EngineRPM,
               car->CurrentGear(), car->CurrentAcceleration, car->CurrentBrake, car->CurrentSteerAngle,
               car->InHandBrake(), car->InBoost, car->CurrentTurbo, car->ABSIsActive, car->TCSMultiplayer,
               car->VehicleIsGrounded, MeanSlip(front_), MeanSlip(rear_));
    ++rows_;
    t_ += engine::Time::fixedDeltaTime();
}

void CarTelemetry::BindCar() {
    car_ = GetComponent<CarController>();
    front_.clear();
    rear_.clear();
    const CarController* car = car_.get();
    if (!car)
        return;
    for (const engine::Ref<Wheel>& wheel : car->Wheels) {
        if (const Wheel* w = wheel.get())
            (car->transform()->InverseTransformPoint(w->transform()->position()).z >= 0.0f ? front_ : rear_)
                .push_back(wheel);
    }
}

float CarTelemetry::MeanSlip(const std::vector<engine::Ref<Wheel>>& wheels) {
    float sum = 0.0f;
    int n = 0;
    for (const engine::Ref<Wheel>& wheel : wheels) {
        if (const Wheel* w = wheel.get()) {
            sum += w->SlipNormalized;
            ++n;
        }
    }
    return n > 0 ? sum / static_cast<float>(n) : 0.0f;
}

void CarTelemetry::OnDestroy() {
    Close();
}

void CarTelemetry::Close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace curbside
