/*
 * Turns a data range into round tick positions and the texts beside them. Both builders get a step
 * from NiceStep and then collect its multiples inside the finished range. Label reads the stored
 * step, so its decimals follow the spacing.
 */
#include "tools/tuning/PlotAxis.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace curbside::tuning {

double NiceStep(double span, int maxTicks) {
    if (!(span > 0.0) || !std::isfinite(span))
        return 1.0;
    const double raw = span / std::max(1, maxTicks);
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    // A span of 10 in at most 4 parts gives raw 2.5 and mag 1, so 5 is chosen; the slack keeps
    // rounding error from skipping a step that fits.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * mag >= raw * (1.0 - 1e-9))
            return m * mag;
    return 10.0 * mag;
}

namespace {
std::vector<double> TicksWithin(double lo, double hi, double step) {
    std::vector<double> ticks;
    const double eps = step * 1e-6;
    for (double k = std::ceil((lo - eps) / step); k * step <= hi + eps; k += 1.0) {
        const double v = k * step;
        ticks.push_back(std::abs(v) < eps ? 0.0 : v);
        if (ticks.size() > 1000)
            break;
    }
    return ticks;
}
}  // namespace

PlotAxis PlotAxis::Exact(double lo, double hi, int maxTicks) {
    PlotAxis a;
    a.lo = lo;
    a.hi = hi > lo ? hi : lo + 1.0;
    a.step = NiceStep(a.hi - a.lo, maxTicks);
    a.ticks = TicksWithin(a.lo, a.hi, a.step);
    return a;
}

PlotAxis PlotAxis::Rounded(double min, double max, int maxTicks) {
    if (!std::isfinite(min) || !std::isfinite(max) || min > max)
        min = max = 0.0;
    if (max - min < 1e-9) {
        // Flat data at 50 gets a pad of 5, so 45 to 55.
        const double pad = std::max(1.0, std::abs(min) * 0.1);
        min -= pad;
        max += pad;
    }
    PlotAxis a;
    a.step = NiceStep(max - min, maxTicks);
    a.lo = std::floor(min / a.step + 1e-9) * a.step;
    a.hi = std::ceil(max / a.step - 1e-9) * a.step;
    a.ticks = TicksWithin(a.lo, a.hi, a.step);
    return a;
}

std::string PlotAxis::Label(double v) const {
    // A step of 0.05 gives 1.3, rounded up to two decimals.
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    std::string s = fmt::format("{:.{}f}", v, std::clamp(decimals, 0, 6));
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

}  // namespace curbside::tuning
