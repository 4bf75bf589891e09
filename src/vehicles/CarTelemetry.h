#pragma once
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace curbside {

class CarController;
class Wheel;

// Writes one CSV row per physics step about the car on its own object, for designers tuning cars:
// position, speed, slide angle, yaw rate, engine, gear, pedals, steering and assists. SI units,
// degrees for angles, rad/s for the yaw rate. The last two columns are the mean normalised tyre slip of
// the front and of the rear wheels (the larger of forward and sideways; 1 = the grip peak).
class CarTelemetry : public engine::Behaviour {
public:
    static constexpr const char* kHeader =
        "t,x,y,z,speed,velocity_angle,yaw_rate,rpm,gear,throttle,brake,steer,handbrake,boost,turbo,abs,tcs,"
        "grounded,slip_front,slip_rear";

    // Called once when a write fails (a full disk): recording has stopped, the game goes on.
    std::function<void(const std::string& reason)> OnFailed;

    ~CarTelemetry() override;
    // Opens (replaces) the file and writes the header. Returns false with the reason when it cannot.
    bool Open(const std::filesystem::path& file, std::string& error);
    int rows() const { return rows_; }
    bool failed() const { return failed_; }
    const std::string& failure() const { return failure_; }  ///< why recording stopped

    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void Close();
    // Sorts the car's wheels into front and rear by where they sit along the body.
    void BindCar();
    static float MeanSlip(const std::vector<engine::Ref<Wheel>>& wheels);
    bool WriteLine();
    void Fail(const char* why);

    std::FILE* file_ = nullptr;
    engine::Ref<CarController> car_;
    std::vector<engine::Ref<Wheel>> front_, rear_;
    float t_ = 0.0f;
    int rows_ = 0;
    bool failed_ = false;
    std::string path_;
    std::string failure_;
    fmt::memory_buffer line_;
};

}  // namespace curbside
