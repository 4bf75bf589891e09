/*
 * Records the car's state as CSV text through a stdio stream. Open ends any earlier recording,
 * writes the header and binds the car; FixedUpdate then formats a row into line_ and WriteLine
 * passes it to the stream. A non-null file_ is what marks a recording as running, so every path
 * that stops one resets it. Write errors end in Fail, while Close flushes and releases the stream.
 */
#include "src/vehicles/CarTelemetry.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

CarTelemetry::~CarTelemetry() {
    OnFailed = nullptr;  // whoever listened may be gone already
    Close();
}

bool CarTelemetry::Open(const std::filesystem::path& file, std::string& error) {
    // Runs before path_ changes, so an error while closing the earlier recording is reported under
    // its own path.
    Close();
    path_ = file.string();
    file_ = std::fopen(path_.c_str(), "w");
    if (!file_) {
        error = fmt::format("{}: {}", file.string(), std::strerror(errno));
        return false;
    }
    failed_ = false;
    line_.clear();
    fmt::format_to(std::back_inserter(line_), "{}\n", kHeader);
    if (!WriteLine()) {
        error = failure_;
        return false;
    }
    BindCar();
    t_ = 0.0f;
    rows_ = 0;
    return true;
}

void CarTelemetry::FixedUpdate() {
    if (!file_)
        return;
    // Retries each step until a car is found; steps without one write no row and leave t_ where it
    // is.
    if (!car_)
        BindCar();
    const CarController* car = car_.get();
    if (!car)
        return;
    const engine::Vector3 p = car->transform()->position();
    const float yawRate = car->RB ? car->RB->angularVelocity().y : 0.0f;
    line_.clear();  // the buffer keeps its capacity: no allocation per step once warm
    // The arguments must stay in the column order of kHeader. {:d} prints a bool as 0 or 1.
    fmt::format_to(std::back_inserter(line_),
               "{:.3f},{:.4f},{:.4f},{:.4f},{:.4f},{:.3f},{:.4f},{:.1f},{},{:.3f},{:.3f},{:.3f},{:d},{:d},{:."
               "3f},{:d},{:.3f},{:d},{:.3f},{:.3f}\n",
               t_, p.x, p.y, p.z, car->CurrentSpeed, car->VelocityAngle, yawRate, car->EngineRPM,
               car->CurrentGear(), car->CurrentAcceleration, car->CurrentBrake, car->CurrentSteerAngle,
               car->InHandBrake(), car->InBoost, car->CurrentTurbo, car->ABSIsActive, car->TCSMultiplayer,
               car->VehicleIsGrounded, MeanSlip(front_), MeanSlip(rear_));
    if (!WriteLine())
        return;
    ++rows_;
    t_ += engine::Time::fixedDeltaTime();
}

void CarTelemetry::BindCar() {
    car_ = GetComponent<CarController>();
    // Emptied first, so binding again cannot list a wheel twice.
    front_.clear();
    rear_.clear();
    const CarController* car = car_.get();
    if (!car)
        return;
    // The sign of z in the car's own frame decides: 1.3 is front, -1.2 rear, and exactly 0 counts
    // as front.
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

bool CarTelemetry::WriteLine() {
    // A full disk shows up at whichever write flushes the buffer, so every row is checked.
    if (std::fwrite(line_.data(), 1, line_.size(), file_) == line_.size() && std::ferror(file_) == 0)
        return true;
    Fail(std::strerror(errno));
    return false;
}

// Needs an open file_. OnFailed comes last, when file_ is already null and failure_ is filled in.
void CarTelemetry::Fail(const char* why) {
    failure_ = fmt::format("{}: {}; recording stopped after {} rows", path_, why, rows_);
    failed_ = true;
    std::fclose(file_);
    file_ = nullptr;
    engine::Log::Error("--record: {}", failure_);
    if (OnFailed)
        OnFailed(failure_);
}

void CarTelemetry::Close() {
    if (file_) {
        // The last rows sit in the stdio buffer until here.
        const bool ok = std::fflush(file_) == 0 && std::ferror(file_) == 0;
        if (!ok) {
            Fail(std::strerror(errno));
            return;
        }
        // fclose gives up the stream even when it reports an error, so this branch cannot use
        // Fail, which would close it a second time.
        if (std::fclose(file_) != 0) {
            file_ = nullptr;
            failure_ = fmt::format("{}: {}", path_, std::strerror(errno));
            failed_ = true;
            engine::Log::Error("--record: {}", failure_);
            if (OnFailed)
                OnFailed(failure_);
            return;
        }
        file_ = nullptr;
    }
}

}  // namespace curbside
