#pragma once
#include <cstdio>
#include <filesystem>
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

    ~CarTelemetry() override;
    // Opens (replaces) the file and writes the header. Returns false with the reason when it cannot.
    bool Open(const std::filesystem::path& file, std::string& error);
    int rows() const { return rows_; }

    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void Close();
    // Sorts the car's wheels into front and rear by where they sit along the body.
    void BindCar();
    static float MeanSlip(const std::vector<engine::Ref<Wheel>>& wheels);

    std::FILE* file_ = nullptr;
    engine::Ref<CarController> car_;
    std::vector<engine::Ref<Wheel>> front_, rear_;
    float t_ = 0.0f;
    int rows_ = 0;
};

}  // namespace curbside
