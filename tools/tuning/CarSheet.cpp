/*
 * Drives every car the game lists through four standard manoeuvres and draws the results on one
 * PNG sheet. Make gets the car names, loads the timelines, then starts the game as a child process
 * for each run, passing scripts and telemetry through files in the work directory. A car's launch
 * run has to come first, because it tells how long full throttle takes to reach the speed at which
 * each other manoeuvre begins. Draw then gives each car a row, and adds a last row that overlays
 * them all on the same axes.
 */
#include "tools/tuning/CarSheet.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "tools/tuning/PlotAxis.h"
#include "tools/tuning/TelemetryPlot.h"

namespace curbside::tuning {

namespace {
constexpr double kKmh = 3.6;
constexpr double kDegPerRad = 57.29577951308232;
// Text, because it goes to the game as an argument. Make rounds approach times with its own 0.02,
// so the two have to change together.
constexpr const char* kStep = "0.02";  // s per physics step and frame: every run the same
// The axis title in Draw spells out these 6 s as text and has to follow any change here.
constexpr double kCircleWindow = 6.0;   // s at the end of the circle run it is measured over

constexpr float kMargin = 24, kNameWidth = 170, kTitleHeight = 60, kHeadHeight = 30, kRowHeight = 210,
                kFigureLines = 3, kLineHeight = 17;
constexpr Rgb kInk{30, 30, 34}, kGrid{226, 228, 232}, kFrame{160, 162, 168}, kPaper{255, 255, 255},
    kMuted{96, 98, 106}, kBand{246, 247, 249};

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Trailing line breaks go first, so "a\nb\n" gives "b" and not an empty line. Text without a line
// break comes back whole.
std::string LastLine(const std::string& text) {
    std::string_view s = text;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    const std::size_t nl = s.rfind('\n');
    return std::string(nl == std::string_view::npos ? s : s.substr(nl + 1));
}

// A name becomes part of file names and a command argument, so slashes and dots are refused, and
// so is a leading dash, which could read as an option. The unsigned char matters: std::isalnum is
// undefined for negative values.
bool SafeCarName(const std::string& name) {
    return !name.empty() && name.front() != '-' && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
}

std::string Fixed(double v, int decimals) {
    return fmt::format("{:.{}f}", v, decimals);
}
}  // namespace

// The order is fixed: Make and Draw address these runs by index, 0 launch, 1 brake, 2 circle, 3
// step steer. The last value is the speed in km/h to reach before the manoeuvre starts, 0 for a
// standing start.
const std::vector<SheetRun>& CarSheet::StandardRuns() {
    static const std::vector<SheetRun> runs = {
        {"launch.json", "0–100 km/h (full throttle)", 0.0},
        {"brake.json", "Braking from 100 km/h", 100.0},
        {"circle.json", "Steady circle (¼ throttle, ½ steer)", 40.0},
        {"step-steer.json", "Step steer at 80 km/h (0.3)", 80.0},
    };
    return runs;
}

// Runs the program, waits for it to end, and returns true only for exit status 0. Both output
// files are truncated at the start, so what they hold afterwards belongs to this run.
bool CarSheet::RunGame(const std::filesystem::path& game, const std::vector<std::string>& args,
                       const std::filesystem::path& stdoutFile, const std::filesystem::path& stderrFile,
                       std::string& error) {
    std::vector<std::string> all{game.string()};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of `all`, which must stay alive and unchanged until the
    // child has called execv. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Close-on-exec drops these descriptors when the game starts, while the copies made by dup2 do
    // not inherit the flag and stay open as its stdout and stderr.
    const int out = ::open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || err < 0) {
        error = fmt::format("{}: {}", (out < 0 ? stdoutFile : stderrFile).string(), std::strerror(errno));
        if (out >= 0)
            ::close(out);
        if (err >= 0)
            ::close(err);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        // Reached only if execv failed. Stderr already leads to the log file, so this line is what
        // the parent later quotes as the reason. _exit then ends the child without flushing stdio
        // buffers copied from the parent.
        std::fprintf(stderr, "%s: %s\n", argv[0], std::strerror(errno));
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
    if (pid < 0) {
        error = fmt::format("cannot start {}: {}", game.string(), std::strerror(errno));
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended; without the retry, `status`
    // would be read too early.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The exit status means something only if the process exited by itself, so that is tested
    // first; death by a signal counts as failure.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    // The last line of the log is taken as the reason, giving for instance "game --list-cars
    // exited with status 1: reason". With an empty log the colon is left out too.
    const std::string why = LastLine(ReadAll(stderrFile));
    error = fmt::format("{} {} {}{}{}", game.string(), fmt::join(args, " "),
                        WIFEXITED(status) ? fmt::format("exited with status {}", WEXITSTATUS(status))
                                          : std::string("was stopped by a signal"),
                        why.empty() ? "" : ": ", why);
    return false;
}

// Keeps the order in which the game prints the cars, which decides their rows and colours on the
// sheet. One unacceptable name rejects the whole list, and so does an empty list.
std::optional<std::vector<std::string>> CarSheet::ListCars(const Options& o, std::string& error) {
    const std::filesystem::path listing = o.work / "cars.txt";
    if (!RunGame(o.game, {"--list-cars"}, listing, o.work / "cars.log", error))
        return std::nullopt;
    std::vector<std::string> cars;
    std::istringstream in(ReadAll(listing));
    for (std::string line; std::getline(in, line);) {
        // getline removes only the line feed, so a carriage return before it would otherwise end
        // up in the name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (!SafeCarName(line)) {
            error = fmt::format("{} --list-cars: \"{}\" is not a car name (letters, digits, _ and - only)",
                                o.game.string(), line);
            return std::nullopt;
        }
        cars.push_back(line);
    }
    if (cars.empty()) {
        error = fmt::format("{} --list-cars: no cars", o.game.string());
        return std::nullopt;
    }
    return cars;
}

// Takes the latest key time, so the keys need not be sorted. Entries without a numeric "t" are
// passed over, and a timeline without usable keys lasts 0 s.
double CarSheet::Duration(const nlohmann::json& timeline) {
    double end = 0.0;
    if (timeline.contains("keys") && timeline["keys"].is_array())
        for (const auto& k : timeline["keys"])
            if (k.is_object() && k.contains("t") && k["t"].is_number())
                end = std::max(end, k["t"].get<double>());
    return end;
}

// Puts a full-throttle key at 0 and moves every key of the manoeuvre back by `approach` seconds:
// with 7.5, a key at 1 s lands at 8.5 s. The result holds only "keys"; other members of the input
// are not carried over.
std::optional<nlohmann::json> CarSheet::WithApproach(const nlohmann::json& manoeuvre, double approach,
                                                     std::string& error) {
    if (!manoeuvre.is_object() || !manoeuvre.contains("keys") || !manoeuvre["keys"].is_array()) {
        error = "expected an object with an array \"keys\"";
        return std::nullopt;
    }
    nlohmann::json keys = nlohmann::json::array();
    // With no approach the manoeuvre starts at 0 itself, and an added throttle key would compete
    // with its own first key.
    if (approach > 0.0)
        keys.push_back({{"t", 0.0}, {"Acceleration", 1.0}});
    for (std::size_t i = 0; i < manoeuvre["keys"].size(); ++i) {
        nlohmann::json k = manoeuvre["keys"][i];
        if (!k.is_object() || !k.contains("t") || !k["t"].is_number()) {
            error = fmt::format("keys[{}]: expected an object with a time \"t\"", i);
            return std::nullopt;
        }
        k["t"] = k["t"].get<double>() + approach;
        keys.push_back(std::move(k));
    }
    return nlohmann::json{{"keys", std::move(keys)}};
}

// Gives up at the first error, with the reason in `error`. A car too slow for a manoeuvre is no
// error: it only loses that column. The sheet is drawn once all cars have been driven.
bool CarSheet::Make(const Options& o, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(o.work, ec);
    if (ec) {
        error = fmt::format("{}: {}", o.work.string(), ec.message());
        return false;
    }
    auto cars = ListCars(o, error);
    if (!cars)
        return false;
    std::vector<nlohmann::json> timelines;
    // Loaded in the order of StandardRuns, so the same index serves both lists, and before any
    // driving, so a bad file is noticed early.
    for (const SheetRun& run : StandardRuns()) {
        const std::filesystem::path file = o.runs / run.file;
        std::ifstream in(file);
        nlohmann::json j;
        if (in)
            j = nlohmann::json::parse(in, nullptr, false);
        // A fresh json value is null and not discarded, so it is the stream test that catches a
        // file that did not open.
        if (!in || j.is_discarded()) {
            error = fmt::format("{}: {}", file.string(), in ? "not valid JSON" : "cannot be read");
            return false;
        }
        timelines.push_back(std::move(j));
    }

    // Drives one run of a car; the telemetry back, or nothing with the reason.
    const auto drive = [&](const std::string& car, const std::string& name, const nlohmann::json& timeline,
                           std::string& why) -> std::optional<TelemetryRun> {
        // Car and run name together keep the files apart, so no run overwrites another's.
        const std::filesystem::path script = o.work / fmt::format("{}-{}.json", car, name);
        const std::filesystem::path csv = o.work / fmt::format("{}-{}.csv", car, name);
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before the game reads it.
        std::ofstream(script) << timeline.dump(1) << "\n";
        if (!RunGame(o.game,
                     {"--headless", "--dt", kStep, "--seed", "1", "--car", car, "--drive", script.string(),
                      "--record", csv.string()},
                     o.work / fmt::format("{}-{}.out", car, name), o.work / fmt::format("{}-{}.log", car, name), why))
            return std::nullopt;
        auto run = TelemetryRun::Load(csv, why);
        if (run)
            run->SetLabel(car);
        return run;
    };

    std::vector<CarResult> results;
    for (const std::string& car : *cars) {
        CarResult r;
        r.car = car;
        const std::vector<SheetRun>& runs = StandardRuns();
        r.launch = drive(car, "launch", timelines[0], error);
        if (!r.launch)
            return false;
        r.launchFigures = RunFigures::Launch(*r.launch);
        // Index i in these three arrays is run i of StandardRuns. The first entries are null
        // because the launch is handled above and the loop starts at 1.
        double* starts[] = {nullptr, &r.brakeAt, &r.circleAt, &r.stepAt};
        std::optional<TelemetryRun>* slots[] = {nullptr, &r.brake, &r.circle, &r.step};
        const char* names[] = {"launch", "brake", "circle", "step"};
        for (std::size_t i = 1; i < runs.size(); ++i) {
            // The launch run serves as a timetable: the other runs use the same step, seed and
            // full throttle, so the car should reach this speed at the same moment.
            const std::optional<double> approach = RunFigures::TimeToSpeed(*r.launch, runs[i].approachKmh);
            // The slot stays empty in this case, and Draw prints "not driven" for it.
            if (!approach) {
                fmt::print(stderr, "curbside_tuning: {} never reaches {:.0f} km/h: no {} run\n", car,
                           runs[i].approachKmh, names[i]);
                continue;
            }
            // Keys land on whole physics steps.
            const double at = std::round(*approach / 0.02) * 0.02;
            // Shifts by the rounded time: an approach of 6.437 s becomes 322 steps, or 6.44 s.
            auto timeline = WithApproach(timelines[i], at, error);
            if (!timeline) {
                error = fmt::format("{}: {}", (o.runs / runs[i].file).string(), error);
                return false;
            }
            *starts[i] = at;
            *slots[i] = drive(car, names[i], *timeline, error);
            if (!*slots[i])
                return false;
        }
        // Failing to get brake figures does not stop the sheet: `why` is dropped, and the column
        // reads "not driven".
        if (r.brake) {
            std::string why;
            r.brakeFigures = RunFigures::Brake(*r.brake, why);
        }
        // The run ends at its last key, moved by the approach. For an approach of 4 s and a
        // timeline of 20 s, the circle is measured from 18 s to 24 s.
        r.circleEnd = r.circleAt + Duration(timelines[2]);
        if (r.circle)
            r.circleFigures = RunFigures::Circle(*r.circle, r.circleEnd - kCircleWindow, r.circleEnd);
        // The 1.0 below has to match the time of the steering key in step-steer.json, as do the
        // offsets Draw uses for this column.
        r.stepEnd = r.stepAt + Duration(timelines[3]);
        if (r.step)
            r.stepFigures = RunFigures::Step(*r.step, r.stepAt + 1.0, r.stepEnd);
        results.push_back(std::move(r));
    }
    const PlotImage img = Draw(results, o.width);
    if (!img.WritePng(o.out, error))
        return false;
    fmt::print("{}: {} x {} px, {} cars; runs in {}\n", o.out.string(), img.width(), img.height(), results.size(),
               o.work.string());
    return true;
}

// One row more than there are cars, for the row that overlays them: two cars give 60 + 30 + 3 *
// 210 + 24 = 744 pixels.
int CarSheet::Height(std::size_t cars, int width) {
    (void)width;
    return static_cast<int>(kTitleHeight + kHeadHeight + kRowHeight * static_cast<float>(cars + 1) + kMargin);
}

namespace {
// x and y run in parallel and must have the same length.
struct Curve {
    std::vector<float> x, y;  // in data units
    Rgb colour;
};

// A small framed plot with ticks on both axes; `equal` keeps one unit the same length on both.
void MiniPlot(PlotImage& img, float x0, float y0, float x1, float y1, PlotAxis xa, PlotAxis ya,
              const std::vector<Curve>& curves, const std::string& xUnit, const std::string& yUnit,
              double reference = std::numeric_limits<double>::quiet_NaN()) {
    const auto X = [&](double v) { return static_cast<float>(x0 + (x1 - x0) * xa.Fraction(v)); };
    // Image rows count downwards, so Y is flipped: the axis's low end lies at y1, the bottom of
    // the frame.
    const auto Y = [&](double v) { return static_cast<float>(y1 - (y1 - y0) * ya.Fraction(v)); };
    // The grid goes first, then the reference line, the frame and the curves, so that later
    // strokes cover earlier ones and the data ends up on top.
    for (double v : xa.ticks) {
        img.Line(X(v), y0, X(v), y1, kGrid, 1.0f);
        img.Text(X(v), y1 + 13, xa.Label(v), 10, kMuted, Align::Centre);
    }
    for (double v : ya.ticks) {
        img.Line(x0, Y(v), x1, Y(v), kGrid, 1.0f);
        img.Text(x0 - 4, Y(v) + 4, ya.Label(v), 10, kMuted, Align::Right);
    }
    // NaN, the default, stands for no reference line.
    if (std::isfinite(reference))
        img.Line(x0, Y(reference), x1, Y(reference), kFrame, 1.0f, 4);
    img.Line(x0, y0, x1, y0, kFrame, 1.0f);
    img.Line(x0, y1, x1, y1, kFrame, 1.0f);
    img.Line(x0, y0, x0, y1, kFrame, 1.0f);
    img.Line(x1, y0, x1, y1, kFrame, 1.0f);
    img.Text(x1, y1 + 26, xUnit, 10, kMuted, Align::Right);
    img.Text(x0 + 4, y0 + 12, yUnit, 10, kMuted);
    for (const Curve& c : curves) {
        std::vector<float> xs(c.x.size()), ys(c.y.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            xs[i] = X(c.x[i]);
            ys[i] = Y(c.y[i]);
        }
        img.Polyline(xs, ys, c.colour, 1.6f);
    }
}

// A column of a run (scaled) from `from` s to `to` s, against the time since `origin` (`from` unless set).
Curve Slice(const TelemetryRun& run, const char* column, double scale, double from, double to, Rgb colour,
            double origin = std::numeric_limits<double>::quiet_NaN()) {
    // NaN means the caller gave no origin. The step run gives one later than `from`, so its curve
    // starts at -0.5 s.
    if (!std::isfinite(origin))
        origin = from;
    Curve c{{}, {}, colour};
    const std::vector<double>& t = run.t();
    const std::vector<double>& v = run.Column(column);
    for (std::size_t i = 0; i < t.size() && i < v.size(); ++i) {
        // The small tolerance keeps samples lying right on a bound, since sums of 0.02 s steps are
        // not exact in binary.
        if (t[i] < from - 1e-9 || t[i] > to + 1e-9)
            continue;
        c.x.push_back(static_cast<float>(t[i] - origin));
        c.y.push_back(static_cast<float>(v[i] * scale));
    }
    return c;
}

// Widens the bounds in place and never narrows them, so one set can take in several curves. An
// empty curve changes nothing.
void Extend(const Curve& c, double& xlo, double& xhi, double& ylo, double& yhi) {
    for (float v : c.x) xlo = std::min<double>(xlo, v), xhi = std::max<double>(xhi, v);
    for (float v : c.y) ylo = std::min<double>(ylo, v), yhi = std::max<double>(yhi, v);
}
}  // namespace

PlotImage CarSheet::Draw(const std::vector<CarResult>& cars, int width) {
    // At 800 pixels each of the four columns still gets (800 - 48 - 170) / 4 = 145.5 pixels.
    width = std::max(width, 800);
    PlotImage img(width, Height(cars.size(), width), kPaper);
    const std::vector<SheetRun>& runs = StandardRuns();
    const float cellWidth = (static_cast<float>(width) - 2 * kMargin - kNameWidth) / static_cast<float>(runs.size());
    img.Text(kMargin, 34, "Car sheet: the proving-ground runs of every car", 22, kInk);
    img.Text(kMargin, 54, fmt::format("headless, {} s steps; curves of a column share their axes", kStep), 13, kMuted);
    const float headY = kTitleHeight + kHeadHeight - 9;
    for (std::size_t i = 0; i < runs.size(); ++i)
        img.Text(kMargin + kNameWidth + cellWidth * static_cast<float>(i) + 8, headY, runs[i].title, 15, kInk);

    // Each column's curves for every car, first, so the axes can be shared.
    const double inf = std::numeric_limits<double>::infinity();
    // Indexed by column, then by car. Every car adds exactly one curve to every column, an empty
    // one if the run is missing; otherwise curves[i][k] below would pick another car's curve or
    // run past the end.
    std::vector<std::vector<Curve>> curves(runs.size());
    for (std::size_t k = 0; k < cars.size(); ++k) {
        const CarResult& r = cars[k];
        const Rgb c = TelemetryPlot::RunColour(k);
        double launchEnd = r.launch ? r.launch->t().back() : 0.0;
        // Cuts the plot 4 s after 100 km/h, so a long run at top speed does not squeeze the part
        // that matters.
        if (r.launch && r.launchFigures.to100)
            launchEnd = std::min(launchEnd, *r.launchFigures.to100 + 4.0);
        curves[0].push_back(r.launch ? Slice(*r.launch, "speed", kKmh, 0.0, launchEnd, c) : Curve{{}, {}, c});
        const double brakeEnd = r.brakeFigures ? r.brakeFigures->start + r.brakeFigures->time : 0.0;
        curves[1].push_back(r.brake && r.brakeFigures
                                ? Slice(*r.brake, "speed", kKmh, r.brakeFigures->start, brakeEnd, c)
                                : Curve{{}, {}, c});
        Curve path{{}, {}, c};
        if (r.circle) {
            const std::vector<double>& t = r.circle->t();
            const std::vector<double>& x = r.circle->Column("x");
            const std::vector<double>& z = r.circle->Column("z");
            for (std::size_t i = 0; i < t.size() && i < x.size() && i < z.size(); ++i)
                if (t[i] >= r.circleEnd - kCircleWindow && t[i] <= r.circleEnd) {
                    path.x.push_back(static_cast<float>(x[i]));
                    path.y.push_back(static_cast<float>(z[i]));
                }
        }
        curves[2].push_back(path);
        // The steer steps one second into the run; half a second before it shows the straight.
        curves[3].push_back(r.step ? Slice(*r.step, "yaw_rate", kDegPerRad, r.stepAt + 0.5, r.stepEnd, c,
                                           r.stepAt + 1.0)
                                   : Curve{{}, {}, c});
    }
    std::vector<PlotAxis> xAxes, yAxes;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // The bounds start inverted, so the first point sets both ends. If they are still inverted
        // afterwards, the column has no points and gets a plain 0 to 1 range.
        double xlo = inf, xhi = -inf, ylo = inf, yhi = -inf;
        for (const Curve& c : curves[i]) Extend(c, xlo, xhi, ylo, yhi);
        if (xlo > xhi)
            xlo = 0, xhi = 1, ylo = 0, yhi = 1;
        if (i == 2) {
            // The top view keeps metres square: both axes take the larger span.
            const double span = std::max(xhi - xlo, yhi - ylo) * 0.5, cx = (xlo + xhi) * 0.5,
                         cy = (ylo + yhi) * 0.5;
            // Rounding can widen the x axis, so y takes its width from the rounded result: if a
            // span of 50 m becomes 60 m, y covers 60 m too.
            xAxes.push_back(PlotAxis::Rounded(cx - span, cx + span, 4));
            const double w = xAxes.back().hi - xAxes.back().lo;
            yAxes.push_back(PlotAxis::Exact(cy - w * 0.5, cy + w * 0.5, 4));
            continue;
        }
        // Speed starts at 0 and goes to at least 100 km/h, so the reference line stays inside the
        // plot even for a slow car.
        if (i == 0)
            ylo = 0.0, yhi = std::max(yhi, 100.0);
        // Zero is always on the x axis, while the negative start of the step run is kept.
        xAxes.push_back(PlotAxis::Exact(std::min(xlo, 0.0), xhi, 5));
        yAxes.push_back(PlotAxis::Rounded(ylo, yhi, 4));
    }

    // The figures under each column's heading, for one car.
    const auto figures = [&](const CarResult& r, std::size_t i) -> std::vector<std::string> {
        // The cases follow the order of StandardRuns, with the step steer as default. The brake
        // case tests the figures and not the run, because a run can exist without them.
        switch (i) {
            case 0:
                return {r.launchFigures.to100 ? fmt::format("0–100 km/h in {} s", Fixed(*r.launchFigures.to100, 2))
                                              : std::string("never reaches 100 km/h"),
                        fmt::format("{} km/h in {:.0f} s, {} shifts", Fixed(r.launchFigures.topSpeed, 0),
                                    r.launch ? r.launch->t().back() : 0.0, r.launchFigures.shifts)};
            case 1:
                if (!r.brakeFigures)
                    return {"not driven"};
                return {fmt::format("{} m from {} km/h{}", Fixed(r.brakeFigures->distance, 1),
                                    Fixed(r.brakeFigures->fromSpeed, 0), r.brakeFigures->stopped ? "" : " (rolling)"),
                        fmt::format("{} s, mean {} g{}", Fixed(r.brakeFigures->time, 2),
                                    Fixed(r.brakeFigures->meanDecel, 2), r.brakeFigures->absWorked ? ", ABS" : "")};
            case 2:
                if (!r.circle)
                    return {"not driven"};
                return {fmt::format("radius {} m at {} km/h{}", Fixed(r.circleFigures.radius, 1),
                                    Fixed(r.circleFigures.speed, 0), r.circleFigures.steady ? "" : " (not steady)"),
                        fmt::format("{} g, body slip {}°", Fixed(r.circleFigures.lateral, 2),
                                    Fixed(r.circleFigures.bodySlip, 1))};
            default:
                if (!r.step)
                    return {"not driven"};
                return {fmt::format("{}°/s steady, {} g", Fixed(r.stepFigures.steadyYaw, 1),
                                    Fixed(r.stepFigures.lateral, 2)),
                        fmt::format("90 % in {} s, overshoot {} %", Fixed(r.stepFigures.responseTime, 2),
                                    Fixed(r.stepFigures.overshoot, 0))};
        }
    };
    static const char* xUnits[] = {"s", "s since the brake", "x (m), last 6 s", "s since the step"};
    static const char* yUnits[] = {"km/h", "km/h", "z (m)", "yaw °/s"};

    const auto row = [&](std::size_t rowIndex, const std::string& name, Rgb colour,
                         const std::vector<std::vector<Curve>>& rowCurves, const CarResult* car) {
        // Depends only on the row index, so it has to agree with the sum in Height, or the last
        // row would leave the image.
        const float top = kTitleHeight + kHeadHeight + kRowHeight * static_cast<float>(rowIndex);
        if (rowIndex % 2 == 0)
            img.FillRect(kMargin, top, static_cast<float>(width) - kMargin, top + kRowHeight, kBand);
        img.FillRect(kMargin + 8, top + 14, kMargin + 34, top + 22, colour);
        img.Text(kMargin + 8, top + 42, name, 16, kInk);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const float cx = kMargin + kNameWidth + cellWidth * static_cast<float>(i);
            float ty = top + 20;
            // The row for all cars passes a null pointer: it has no figures, but its plots keep
            // the same place.
            if (car)
                for (const std::string& line : figures(*car, i)) {
                    img.Text(cx + 8, ty, line, 13, kInk);
                    ty += kLineHeight;
                }
            const float plotTop = top + 12 + kLineHeight * (kFigureLines - 1) + 8;
            // Marks 100 km/h in the two speed columns; NaN leaves the line out elsewhere.
            const double ref = i == 0 || i == 1 ? 100.0 : std::numeric_limits<double>::quiet_NaN();
            float px0 = cx + 40, px1 = cx + cellWidth - 14;
            if (i == 2) {
                // Square, centred in the cell.
                const float side = std::min(px1 - px0, kRowHeight - 44 - (plotTop - top));
                px0 = cx + (cellWidth - side) * 0.5f;
                px1 = px0 + side;
            }
            MiniPlot(img, px0, plotTop, px1, top + kRowHeight - 34, xAxes[i], yAxes[i], rowCurves[i], xUnits[i],
                     yUnits[i], ref);
        }
    };
    for (std::size_t k = 0; k < cars.size(); ++k) {
        // Wraps this car's single curve per column in the same shape as the full set, so `row`
        // draws one car or all of them alike.
        std::vector<std::vector<Curve>> mine(runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) mine[i] = {curves[i][k]};
        row(k, cars[k].car, TelemetryPlot::RunColour(k), mine, &cars[k]);
    }
    row(cars.size(), "All cars", kMuted, curves, nullptr);
    return img;
}

}  // namespace curbside::tuning
