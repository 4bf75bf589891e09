#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tools/tuning/PlotAxis.h"
#include "tools/tuning/PlotImage.h"
#include "tools/tuning/TelemetryRun.h"

namespace curbside::tuning {

// One curve of a panel: a telemetry column, scaled into the panel's unit.
struct PlotSeries {
    const char* column;
    const char* name;  ///< in the panel's legend
    double scale;      ///< panel unit per column unit
    float dash;        ///< 0 solid, > 0 dashed, < 0 dotted (PlotImage::Line)
};

// A strip of the plot sharing one value axis.
struct PlotPanel {
    std::string title, unit;
    std::vector<PlotSeries> series;
    bool gearMarks = false;     ///< mark each gear change of the runs on it
    double fixedLo = 0.0, fixedHi = 0.0;  ///< a fixed value range when hi > lo
    double reference = 0.0;     ///< a horizontal reference line when hasReference
    bool hasReference = false;
    double clipHi = 0.0;        ///< when > 0, the axis stops there and higher values run along the top
    bool clipped = false;       ///< the runs went above clipHi
    PlotAxis axis;
    float top = 0, bottom = 0;  ///< pixel rows of the panel's frame
};

// Where everything goes: the size of the picture, the shared time axis and each panel with its range.
struct PlotLayout {
    int width = 0, height = 0;
    float left = 0, right = 0;  ///< pixel columns of the time axis' ends
    PlotAxis time;
    std::vector<PlotPanel> panels;
};

// Speed, engine speed with the gear changes, pedals, steering, tyre slip, body slip angle and yaw rate
// of one or more runs over time, overlaid in one colour per run.
class TelemetryPlot {
public:
    // The panels the telemetry can fill, before any run is seen.
    static std::vector<PlotPanel> StandardPanels();
    // Lays out the runs: the time axis spans the runs' time, each value axis their values; a panel whose
    // columns none of the runs has is left out. The height follows the number of panels.
    static PlotLayout Layout(const std::vector<TelemetryRun>& runs, int width, const std::string& title);
    static PlotImage Draw(const std::vector<TelemetryRun>& runs, const PlotLayout& layout, const std::string& title);

    // The colour of run i.
    static Rgb RunColour(std::size_t i);
};

}  // namespace curbside::tuning
