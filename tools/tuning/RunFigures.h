#pragma once
#include <optional>
#include <string>

#include "tools/tuning/TelemetryRun.h"

namespace curbside::tuning {

// The figures of the proving-ground runs, read from their telemetry. Speeds in km/h, distances in m,
// times in s, angles in degrees, yaw rates in degrees per second, accelerations in g.
struct LaunchFigures {
    std::optional<double> to100;  ///< s from the start to 100 km/h; none when never reached
    double topSpeed = 0.0;        ///< fastest of the run
    int shifts = 0;               ///< gear changes
};

struct BrakeFigures {
    double start = 0.0;      ///< s: the first row with the brake on
    double fromSpeed = 0.0;  ///< at that row
    double distance = 0.0;   ///< travelled until the car stood (or went into reverse)
    double time = 0.0;       ///< from the brake coming on to standstill
    double meanDecel = 0.0;  ///< fromSpeed over time, in g
    bool stopped = false;    ///< false when the run ended still rolling
    bool absWorked = false;  ///< the anti-lock released a wheel on the way
};

struct CircleFigures {
    double speed = 0.0, radius = 0.0, lateral = 0.0, bodySlip = 0.0, yawRate = 0.0;
    bool steady = false;  ///< the yaw rate kept within 15 % of its mean (a spin or a slide is not)
};

struct StepFigures {
    double speed = 0.0;         ///< at the step
    double steadyYaw = 0.0;     ///< mean yaw rate over the last second before `end`
    double responseTime = 0.0;  ///< from the step to 90 % of the steady yaw rate; 0 when never reached
    double overshoot = 0.0;     ///< peak over steady yaw rate, in percent of steady
    double lateral = 0.0;       ///< steady lateral acceleration
};

struct RunFigures {
    static constexpr double kG = 9.81;
    // When the speed first reaches `kmh`, interpolated between rows; none when it never does.
    static std::optional<double> TimeToSpeed(const TelemetryRun& run, double kmh);
    static LaunchFigures Launch(const TelemetryRun& run);
    // None (with the reason) when the brake never comes on.
    static std::optional<BrakeFigures> Brake(const TelemetryRun& run, std::string& error);
    // The mean over the rows from `from` to `to` s, where a steady circle has settled.
    static CircleFigures Circle(const TelemetryRun& run, double from, double to);
    // The response to a steering step at `stepAt` s held until `end` s; steady is the last second.
    static StepFigures Step(const TelemetryRun& run, double stepAt, double end);
};

}  // namespace curbside::tuning
