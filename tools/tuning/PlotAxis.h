#pragma once
#include <string>
#include <vector>

namespace curbside::tuning {

// One axis of a plot: the value range it spans and the values that get a tick and a grid line.
struct PlotAxis {
    double lo = 0.0, hi = 1.0;
    double step = 0.1;          ///< distance between ticks, in the axis' units
    std::vector<double> ticks;  ///< multiples of step within [lo, hi]

    // A time axis spans exactly the data: a run of 10 s ends at 10 s, not at the next round number.
    static PlotAxis Exact(double lo, double hi, int maxTicks);
    // A value axis widens to round numbers around the data; flat data gets a band around its value.
    static PlotAxis Rounded(double min, double max, int maxTicks);

    // Where v falls between lo (0) and hi (1).
    double Fraction(double v) const { return hi > lo ? (v - lo) / (hi - lo) : 0.5; }
    // A tick's text with as many decimals as the step needs ("0.5", "10", "-180").
    std::string Label(double v) const;
};

// A step of 1, 2 or 5 times a power of ten that splits `span` into at most `maxTicks` parts.
double NiceStep(double span, int maxTicks);

}  // namespace curbside::tuning
