/*
 * Draws telemetry runs as a column of panels over one shared time axis. Layout takes the panels
 * from StandardPanels, drops those without data, and fixes axes, positions and the picture's
 * height; Draw then paints from that result and chooses no scale of its own. Draw therefore needs
 * the runs that Layout was given, or curves may leave the time axis. X and Y link the two, turning
 * times and values into pixels through the stored axes. Colour tells the runs apart, and line
 * style the curves within a panel.
 */
#include "tools/tuning/TelemetryPlot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace curbside::tuning {

namespace {
constexpr double kKmh = 3.6;
constexpr double kDegPerRad = 57.29577951308232;
constexpr float kMarginLeft = 86, kMarginRight = 24, kHeader = 92, kPanelHeight = 150, kPanelGap = 44,
                kFooter = 40;
constexpr Rgb kInk{30, 30, 34}, kGrid{222, 224, 228}, kFrame{150, 152, 158}, kPaper{255, 255, 255},
    kMuted{96, 98, 106};
constexpr float kTitleSize = 20, kLabelSize = 13, kTickSize = 12;
}  // namespace

Rgb TelemetryPlot::RunColour(std::size_t i) {
    static constexpr Rgb palette[] = {{31, 119, 180}, {214, 39, 40},  {44, 160, 44},  {255, 127, 14},
                                      {148, 103, 189}, {140, 86, 75}, {227, 119, 194}, {23, 190, 207}};
    // Colours repeat from the ninth run on.
    return palette[i % (sizeof(palette) / sizeof(palette[0]))];
}

namespace {
PlotPanel Panel(std::string title, std::string unit, std::vector<PlotSeries> series) {
    PlotPanel p;
    p.title = std::move(title);
    p.unit = std::move(unit);
    p.series = std::move(series);
    return p;
}
}  // namespace

std::vector<PlotPanel> TelemetryPlot::StandardPanels() {
    std::vector<PlotPanel> p;
    p.push_back(Panel("Speed", "km/h", {{"speed", "speed", kKmh, 0}}));
    p.push_back(Panel("Engine", "rpm", {{"rpm", "engine speed", 1.0, 0}}));
    p.back().gearMarks = true;
    // The 7 is the dash length: both curves of a run share its colour, so brake is dashed and
    // throttle solid.
    PlotPanel pedals = Panel("Pedals", "0–1", {{"throttle", "throttle", 1.0, 0}, {"brake", "brake", 1.0, 7}});
    pedals.fixedLo = 0.0;
    pedals.fixedHi = 1.0;
    p.push_back(pedals);
    p.push_back(Panel("Steering", "°", {{"steer", "steer angle", 1.0, 0}}));
    PlotPanel slip = Panel("Tyre slip", "1 = grip peak", {{"slip_front", "front", 1.0, 0}, {"slip_rear", "rear", 1.0, 7}});
    slip.reference = 1.0;
    slip.hasReference = true;
    // Spinning up from standstill the slip reaches a hundred times the peak; what tuning is about
    // happens around 1.
    slip.clipHi = 5.0;
    p.push_back(slip);
    p.push_back(Panel("Body slip angle", "°", {{"velocity_angle", "velocity to heading", 1.0, 0}}));
    p.push_back(Panel("Yaw rate", "°/s", {{"yaw_rate", "yaw rate", kDegPerRad, 0}}));
    return p;
}

PlotLayout TelemetryPlot::Layout(const std::vector<TelemetryRun>& runs, int width, const std::string& title) {
    (void)title;
    PlotLayout L;
    L.width = std::max(width, 400);
    L.left = kMarginLeft;
    L.right = static_cast<float>(L.width) - kMarginRight;
    // Both start at the opposite extremes, so the first run replaces them. front() and back() need
    // at least one row per run, and rows in time order.
    double t0 = std::numeric_limits<double>::max(), t1 = std::numeric_limits<double>::lowest();
    for (const TelemetryRun& r : runs) {
        t0 = std::min(t0, r.t().front());
        t1 = std::max(t1, r.t().back());
    }
    if (runs.empty())
        t0 = 0.0, t1 = 1.0;
    // One tick per 90 pixels or so: at width 1600 the plot is 1490 wide, which allows 16.
    L.time = PlotAxis::Exact(t0, t1, std::max(4, static_cast<int>((L.right - L.left) / 90.0f)));

    float y = kHeader;
    // A copy, since axis, position and clipped flag are filled in per panel.
    for (PlotPanel panel : StandardPanels()) {
        double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
        bool any = false;
        for (const TelemetryRun& r : runs) {
            for (const PlotSeries& s : panel.series) {
                for (double v : r.Column(s.column)) {
                    any = true;
                    lo = std::min(lo, v * s.scale);
                    hi = std::max(hi, v * s.scale);
                }
            }
        }
        // y has not moved yet, so a dropped panel leaves no gap.
        if (!any)
            continue;
        if (panel.hasReference) {
            lo = std::min(lo, panel.reference);
            hi = std::max(hi, panel.reference);
        }
        // The fixed range is a minimum: pedals show at least 0 to 1, and data beyond that still
        // widens the axis.
        if (panel.fixedHi > panel.fixedLo) {
            lo = std::min(lo, panel.fixedLo);
            hi = std::max(hi, panel.fixedHi);
        }
        // Comes after the widening steps, so the limit has the last word on hi before rounding.
        // Slip from 0 to 100 is cut to 5 and gets ticks at 0, 1, 2, 3, 4 and 5.
        if (panel.clipHi > 0.0 && hi > panel.clipHi) {
            hi = panel.clipHi;
            panel.clipped = true;
        }
        panel.axis = PlotAxis::Rounded(lo, hi, 5);
        panel.top = y;
        panel.bottom = y + kPanelHeight;
        y = panel.bottom + kPanelGap;
        L.panels.push_back(panel);
    }
    // Takes back the gap after the last panel. Seven panels give 92 + 7 * 150 + 6 * 44 + 40 = 1446
    // pixels.
    L.height = static_cast<int>(std::ceil(y - kPanelGap + kFooter));
    return L;
}

namespace {
float X(const PlotLayout& L, double t) {
    return static_cast<float>(L.left + (L.right - L.left) * L.time.Fraction(t));
}
float Y(const PlotPanel& p, double v) {
    // Pixel rows count downward, so the value at axis.lo lands on bottom and the one at axis.hi on
    // top.
    return static_cast<float>(p.bottom - (p.bottom - p.top) * p.axis.Fraction(v));
}

// A short sample of a line style, for legends.
float LegendSample(PlotImage& img, float x, float baseline, Rgb c, float dash, const std::string& text) {
    img.Line(x, baseline - 4, x + 26, baseline - 4, c, 2.0f, dash);
    // The width used, sample and spacing included, so the caller can place the next entry after
    // it.
    return 32 + img.Text(x + 32, baseline, text, kLabelSize, kMuted) + 16;
}
}  // namespace

PlotImage TelemetryPlot::Draw(const std::vector<TelemetryRun>& runs, const PlotLayout& L, const std::string& title) {
    PlotImage img(L.width, L.height, kPaper);
    img.Text(L.left, 28, title, kTitleSize, kInk);
    // The runs' legend: one colour each.
    float lx = L.left;
    float ly = 56;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string text = fmt::format("{} ({:.1f} s)", runs[i].label(), runs[i].t().back() - runs[i].t().front());
        const float w = 32 + img.TextWidth(text, kLabelSize) + 16;
        // The second test keeps an entry wider than the row from wrapping when it already stands
        // at the left edge.
        if (lx + w > L.right && lx > L.left) {
            lx = L.left;
            ly += 18;
        }
        img.FillRect(lx, ly - 9, lx + 26, ly - 3, RunColour(i));
        img.Text(lx + 32, ly, text, kLabelSize, kInk);
        lx += w;
    }

    for (const PlotPanel& p : L.panels) {
        // Grid, frame and ticks.
        for (double v : p.axis.ticks) {
            const float y = Y(p, v);
            img.Line(L.left, y, L.right, y, kGrid, 1.0f);
            img.Text(L.left - 6, y + 4, p.axis.Label(v), kTickSize, kMuted, Align::Right);
        }
        for (double t : L.time.ticks) {
            const float x = X(L, t);
            img.Line(x, p.top, x, p.bottom, kGrid, 1.0f);
            img.Text(x, p.bottom + 15, L.time.Label(t), kTickSize, kMuted, Align::Centre);
        }
        if (p.hasReference)
            img.Line(L.left, Y(p, p.reference), L.right, Y(p, p.reference), kFrame, 1.0f, 4);
        // When zero lies on an edge, the frame is drawn there anyway.
        if (p.axis.lo < 0.0 && p.axis.hi > 0.0)
            img.Line(L.left, Y(p, 0.0), L.right, Y(p, 0.0), kFrame, 1.0f);
        img.Line(L.left, p.top, L.right, p.top, kFrame, 1.0f);
        img.Line(L.left, p.bottom, L.right, p.bottom, kFrame, 1.0f);
        img.Line(L.left, p.top, L.left, p.bottom, kFrame, 1.0f);
        img.Line(L.right, p.top, L.right, p.bottom, kFrame, 1.0f);
        img.TextUp(L.left - 58, (p.top + p.bottom) * 0.5f, p.unit, kTickSize, kMuted);
        // Title and the styles of its curves.
        float tx = L.left + img.Text(L.left, p.top - 8, p.title, kLabelSize + 1, kInk) + 18;
        // A lone curve needs no legend, as the panel title stands for it.
        if (p.series.size() > 1)
            for (const PlotSeries& s : p.series) tx += LegendSample(img, tx, p.top - 8, kMuted, s.dash, s.name);
        if (p.clipped)
            tx += img.Text(tx, p.top - 8, fmt::format("(above {} drawn at the top)", p.axis.Label(p.axis.hi)), kLabelSize,
                           kMuted) + 16;
        if (p.gearMarks)
            img.Text(tx, p.top - 8, "| gear changes, labelled with the new gear", kLabelSize, kMuted);

        // Curves come after grid and frame so that they lie on top, with later runs over earlier
        // ones.
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const TelemetryRun& r = runs[i];
            const Rgb c = RunColour(i);
            const std::vector<double>& t = r.t();
            for (const PlotSeries& s : p.series) {
                const std::vector<double>& v = r.Column(s.column);
                if (v.empty())
                    continue;
                std::vector<float> xs(v.size()), ys(v.size());
                for (std::size_t k = 0; k < v.size(); ++k) {
                    xs[k] = X(L, t[k]);
                    // Clamped to the axis, so clipped values run along the top edge instead of
                    // into the panel above.
                    ys[k] = Y(p, std::clamp(v[k] * s.scale, p.axis.lo, p.axis.hi));
                }
                img.Polyline(xs, ys, c, 1.8f, s.dash);
            }
            if (p.gearMarks && r.Has("gear")) {
                const std::vector<double>& g = r.Column("gear");
                // Labels alternate between two rows so close shifts stay readable.
                int n = 0;
                for (std::size_t k = 1; k < g.size(); ++k) {
                    // The loop starts at the second row, so the starting gear gets no mark.
                    if (g[k] == g[k - 1])
                        continue;
                    const float x = X(L, t[k]);
                    img.Line(x, p.top + 1, x, p.bottom - 1, c, 1.0f, -4);
                    const int gear = static_cast<int>(g[k]);
                    const std::string label = gear < 0 ? "R" : gear == 0 ? "N" : std::to_string(gear);
                    // Run i gets its own band of 26 pixels: the second run's first label sits at
                    // top + 40, its next at top + 53.
                    const float row = p.top + 14 + static_cast<float>((n++ % 2) * 13 + i * 26);
                    img.Text(x + 3, row, label, kTickSize, c);
                }
            }
        }
    }
    // back() needs a panel, and with none drawn there is no axis to name.
    if (!L.panels.empty())
        img.Text((L.left + L.right) * 0.5f, L.panels.back().bottom + 32, "time (s)", kLabelSize, kMuted,
                 Align::Centre);
    return img;
}

}  // namespace curbside::tuning
