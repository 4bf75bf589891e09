/*
 * Boils a run's telemetry columns down to a handful of figures. The functions read the columns by
 * name, row by row beside the time column, and compute in m/s and rad/s, converting to km/h,
 * degrees and g as they fill the result. Launch gets its 100 km/h time from TimeToSpeed; the
 * others work alone. Circle and Step rely on the caller for the time window of the manoeuvre.
 */
#include "tools/tuning/RunFigures.h"

#include <algorithm>
#include <cmath>

namespace curbside::tuning {

namespace {
constexpr double kKmh = 3.6;
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kStandstill = 0.3;  // m/s
}  // namespace

std::optional<double> RunFigures::TimeToSpeed(const TelemetryRun& run, double kmh) {
    const std::vector<double>& t = run.t();
    const std::vector<double>& v = run.Column("speed");
    const double target = kmh / kKmh;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] < target)
            continue;
        if (i == 0)
            return t[0];
        // The row before is below the target, so the divisor is positive. For 100 km/h (27.78 m/s)
        // between 27 at 8.0 s and 28 at 8.1 s, f is 0.78 and the result 8.078 s.
        const double f = (target - v[i - 1]) / (v[i] - v[i - 1]);
        return t[i - 1] + f * (t[i] - t[i - 1]);
    }
    return std::nullopt;
}

LaunchFigures RunFigures::Launch(const TelemetryRun& run) {
    LaunchFigures f;
    f.to100 = TimeToSpeed(run, 100.0);
    for (double v : run.Column("speed")) f.topSpeed = std::max(f.topSpeed, v * kKmh);
    const std::vector<double>& g = run.Column("gear");
    for (std::size_t i = 1; i < g.size(); ++i) f.shifts += g[i] != g[i - 1] ? 1 : 0;
    return f;
}

std::optional<BrakeFigures> RunFigures::Brake(const TelemetryRun& run, std::string& error) {
    const std::vector<double>& t = run.t();
    const std::vector<double>& v = run.Column("speed");
    const std::vector<double>& brake = run.Column("brake");
    const std::vector<double>& gear = run.Column("gear");
    const std::vector<double>& abs = run.Column("abs");
    std::size_t i = 0;
    while (i < brake.size() && brake[i] <= 0.05) ++i;
    if (i >= brake.size()) {
        error = run.name() + ": the brake never comes on";
        return std::nullopt;
    }
    BrakeFigures f;
    f.start = t[i];
    f.fromSpeed = v[i] * kKmh;
    std::size_t k = i;
    for (; k + 1 < v.size(); ++k) {
        // Brake-to-reverse puts the car into reverse once it stands: that ends the stop too.
        if (v[k] < kStandstill || (!gear.empty() && gear[k] < 0)) {
            f.stopped = true;
            break;
        }
        // Trapezoid rule: 20 and 19 m/s at rows 0.1 s apart add 1.95 m.
        f.distance += 0.5 * (v[k] + v[k + 1]) * (t[k + 1] - t[k]);
        f.absWorked |= !abs.empty() && abs[k] != 0.0;
    }
    // The loop leaves the last row unchecked, as it needs a row after k; a stop on that row is
    // caught here.
    f.stopped |= v[k] < kStandstill;
    f.time = t[k] - f.start;
    f.meanDecel = f.time > 0.0 ? (v[i] - v[k]) / f.time / kG : 0.0;
    return f;
}

CircleFigures RunFigures::Circle(const TelemetryRun& run, double from, double to) {
    const std::vector<double>& t = run.t();
    const std::vector<double>& v = run.Column("speed");
    const std::vector<double>& yaw = run.Column("yaw_rate");
    const std::vector<double>& slip = run.Column("velocity_angle");
    double sv = 0, sy = 0, ss = 0;
    int n = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] < from || t[i] > to)
            continue;
        sv += v[i];
        // The sign is dropped so that left and right circles give the same radius and lateral
        // figure.
        sy += yaw.empty() ? 0.0 : std::abs(yaw[i]);
        ss += slip.empty() ? 0.0 : slip[i];
        ++n;
    }
    CircleFigures f;
    if (n == 0)
        return f;
    const double speed = sv / n, omega = sy / n;
    f.speed = speed * kKmh;
    f.yawRate = omega * kDegPerRad;
    // At 20 m/s and 0.4 rad/s the radius is 50 m and the lateral figure 8 m/s², about 0.82 g. A
    // car that hardly turns gets radius 0 instead of a huge number.
    f.radius = omega > 1e-6 ? speed / omega : 0.0;
    f.lateral = speed * omega / kG;
    f.bodySlip = ss / n;
    double spread = 0.0;
    // A second pass, because the spread needs the finished mean. With a mean of 0.4 rad/s, a row
    // may stray by up to 0.06.
    for (std::size_t i = 0; i < t.size() && !yaw.empty(); ++i)
        if (t[i] >= from && t[i] <= to)
            spread = std::max(spread, std::abs(std::abs(yaw[i]) - omega));
    f.steady = omega > 1e-6 && spread <= 0.15 * omega;
    return f;
}

StepFigures RunFigures::Step(const TelemetryRun& run, double stepAt, double end) {
    const std::vector<double>& t = run.t();
    const std::vector<double>& v = run.Column("speed");
    const std::vector<double>& yaw = run.Column("yaw_rate");
    StepFigures f;
    if (yaw.empty())
        return f;
    std::size_t s = 0;
    while (s + 1 < t.size() && t[s] < stepAt) ++s;
    f.speed = v[s] * kKmh;
    const double from = end - 1.0;
    double sum = 0, sumV = 0;
    int n = 0;
    for (std::size_t i = s; i < t.size(); ++i) {
        if (t[i] < from || t[i] > end)
            continue;
        sum += yaw[i];
        sumV += v[i];
        ++n;
    }
    if (n == 0)
        return f;
    const double steady = sum / n;
    f.steadyYaw = std::abs(steady) * kDegPerRad;
    f.lateral = std::abs(steady) * (sumV / n) / kG;
    double peak = 0.0;
    for (std::size_t i = s; i < t.size() && t[i] <= end; ++i) {
        // Measured along the steady turn's direction, so a car turning the other way first shows none.
        const double y = steady >= 0 ? yaw[i] : -yaw[i];
        // Zero stands for not found yet, so the first non-zero time is kept.
        if (f.responseTime == 0.0 && y >= 0.9 * std::abs(steady) && std::abs(steady) > 1e-6)
            f.responseTime = t[i] - stepAt;
        peak = std::max(peak, y);
    }
    // A peak of 0.55 over a steady 0.5 rad/s is 10 %.
    f.overshoot = std::abs(steady) > 1e-6 ? std::max(0.0, peak / std::abs(steady) - 1.0) * 100.0 : 0.0;
    return f;
}

}  // namespace curbside::tuning
