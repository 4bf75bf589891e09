// curbside_tuning: pictures for tuning cars.
//   curbside_tuning plot OUT.png RUN.csv [RUN.csv ...]   telemetry of one or more --record runs, overlaid
//   curbside_tuning sheet OUT.png --game BINARY          every car through the proving-ground runs
#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/tuning/CarSheet.h"
#include "tools/tuning/TelemetryPlot.h"
#include "tools/tuning/TelemetryRun.h"

namespace {

constexpr const char* kUsage =
    "usage: curbside_tuning plot OUT.png RUN.csv [RUN.csv ...] [--label NAME ...] [--title TEXT] [--width PX]\n"
    "       curbside_tuning sheet OUT.png --game BINARY [--work DIR] [--runs DIR] [--width PX]\n";

// Returns the exit code 1 so that a caller can report and leave in one statement.
int Fail(const std::string& message) {
    fmt::print(stderr, "curbside_tuning: {}\n", message);
    return 1;
}

// std::stoi throws on text without a number or one too large for int, and both end up as false. It
// also stops quietly at the first other character, so used is compared with the length: "1200px"
// uses 4 of 6 characters and is refused. width may already be overwritten when this returns false.
bool ParseWidth(const std::string& text, int& width) {
    try {
        std::size_t used = 0;
        width = std::stoi(text, &used);
        return used == text.size() && width >= 400 && width <= 8000;
    } catch (...) {
        return false;
    }
}

// Reads all arguments, then loads and compares all runs before drawing, so a bad argument or file
// ends the command before WritePng is reached.
int Plot(const std::vector<std::string>& args) {
    std::string out, title;
    std::vector<std::string> files, labels;
    int width = 1400;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option given last has no value, matches none of the named cases and falls through to
        // the "--" test, which reports it as incomplete.
        const bool hasValue = i + 1 < args.size();
        if (a == "--label" && hasValue)
            labels.push_back(args[++i]);
        else if (a == "--title" && hasValue)
            title = args[++i];
        else if (a == "--width" && hasValue) {
            // The index has moved on to the value by the time the message is built, so args[i]
            // there is the text that was refused.
            if (!ParseWidth(args[++i], width))
                return Fail(fmt::format("--width: \"{}\" is not a width from 400 to 8000 pixels", args[i]));
        } else if (a.rfind("--", 0) == 0)
            return Fail(fmt::format("plot: unknown or incomplete option {}\n{}", a, kUsage));
        else if (out.empty())
            out = a;
        else
            files.push_back(a);
    }
    if (out.empty() || files.empty())
        return Fail(fmt::format("plot: needs an output PNG and at least one CSV\n{}", kUsage));
    // Labels go to runs by position, wherever they stand on the command line. With three files and
    // two labels, the third run keeps the label taken from its file name; more labels than files
    // is an error.
    if (labels.size() > files.size())
        return Fail(fmt::format("plot: {} labels for {} runs", labels.size(), files.size()));
    std::vector<curbside::tuning::TelemetryRun> runs;
    std::string error;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto run = curbside::tuning::TelemetryRun::Load(files[i], error);
        if (!run)
            return Fail(error);
        if (i < labels.size())
            run->SetLabel(labels[i]);
        runs.push_back(std::move(*run));
    }
    // Must pass before Layout, which puts the runs on shared axes.
    if (!curbside::tuning::TelemetryRun::Comparable(runs, error))
        return Fail(error);
    if (title.empty())
        title = runs.size() == 1 ? "Telemetry of " + runs.front().label() : "Telemetry compared";
    const auto layout = curbside::tuning::TelemetryPlot::Layout(runs, width, title);
    if (!curbside::tuning::TelemetryPlot::Draw(runs, layout, title).WritePng(out, error))
        return Fail(error);
    // The times are the ends of the layout's shared time axis.
    fmt::print("{}: {} x {} px, {} run(s), {:.2f} s to {:.2f} s\n", out, layout.width, layout.height, runs.size(),
               layout.time.lo, layout.time.hi);
    return 0;
}

// Follows the same option pattern as Plot, but takes exactly one positional argument, the output.
int Sheet(const std::vector<std::string>& args) {
    curbside::tuning::CarSheet::Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--game" && hasValue)
            o.game = args[++i];
        else if (a == "--work" && hasValue)
            o.work = args[++i];
        else if (a == "--runs" && hasValue)
            o.runs = args[++i];
        else if (a == "--width" && hasValue) {
            if (!ParseWidth(args[++i], o.width))
                return Fail(fmt::format("--width: \"{}\" is not a width from 400 to 8000 pixels", args[i]));
        } else if (a.rfind("--", 0) == 0)
            return Fail(fmt::format("sheet: unknown or incomplete option {}\n{}", a, kUsage));
        else if (o.out.empty())
            o.out = a;
        else
            return Fail(fmt::format("sheet: one output only, \"{}\" is extra\n{}", a, kUsage));
    }
    if (o.out.empty() || o.game.empty())
        return Fail(fmt::format("sheet: needs an output PNG and --game\n{}", kUsage));
    // Without --work the folder goes next to the picture and is named after it: "out/cars.png"
    // gives "out/cars-runs".
    if (o.work.empty())
        o.work = o.out.parent_path() / (o.out.stem().string() + "-runs");
    std::string error;
    if (!curbside::tuning::CarSheet::Make(o, error))
        return Fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help that was asked for goes to stdout with code 0; a call without arguments gets the same
    // text on stderr with code 2.
    if (args.empty() || args[0] == "--help") {
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    const std::string mode = args[0];
    // The mode is removed so that the first positional argument Plot and Sheet see is the output
    // file.
    args.erase(args.begin());
    if (mode == "plot")
        return Plot(args);
    if (mode == "sheet")
        return Sheet(args);
    // Code 2 marks a call with no usable mode, while errors inside a mode return 1 through Fail.
    fmt::print(stderr, "curbside_tuning: unknown mode \"{}\"\n{}", mode, kUsage);
    return 2;
}
