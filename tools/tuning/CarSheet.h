#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/tuning/PlotImage.h"
#include "tools/tuning/RunFigures.h"
#include "tools/tuning/TelemetryRun.h"

namespace curbside::tuning {

// One of the standard proving-ground runs: a committed drive timeline, started once the car has
// reached `approachKmh` at full throttle (0: from standstill).
struct SheetRun {
    const char* file;   ///< timeline in the runs folder
    const char* title;  ///< column heading
    double approachKmh;
};

// Everything the sheet shows of one car.
struct CarResult {
    std::string car;
    std::optional<TelemetryRun> launch, brake, circle, step;
    double brakeAt = 0, circleAt = 0, stepAt = 0;  ///< s: when each run's manoeuvre began
    double circleEnd = 0, stepEnd = 0;             ///< s: when its timeline ended
    LaunchFigures launchFigures;
    std::optional<BrakeFigures> brakeFigures;
    CircleFigures circleFigures;
    StepFigures stepFigures;
};

// Drives every car the game lists through the standard runs headless (the game binary with the
// committed timelines) and draws one table: a row of figures and curves per car, and a row with all
// cars overlaid.
class CarSheet {
public:
    struct Options {
        std::filesystem::path game;                           ///< the game's binary
        std::filesystem::path out;                            ///< the PNG
        std::filesystem::path work;                           ///< timelines and telemetry of the runs
        std::filesystem::path runs = CURBSIDE_TUNING_RUNS_DIR;  ///< the committed timelines
        int width = 1600;                                     ///< px
    };
    static const std::vector<SheetRun>& StandardRuns();

    static bool Make(const Options& options, std::string& error);

    // The game's `--list-cars`; a name that could act as a path or an option is refused.
    static std::optional<std::vector<std::string>> ListCars(const Options& options, std::string& error);
    // Runs the game with `args` (no shell between), its output into `stdoutFile` and `stderrFile`.
    // False with the reason (and the game's last error line) when it cannot start or exits non-zero.
    static bool RunGame(const std::filesystem::path& game, const std::vector<std::string>& args,
                        const std::filesystem::path& stdoutFile, const std::filesystem::path& stderrFile,
                        std::string& error);
    // `manoeuvre` (a drive timeline) with a full-throttle approach of `approach` seconds before it: the
    // keys move later by that much. Checks the shape it needs; the game checks the rest.
    static std::optional<nlohmann::json> WithApproach(const nlohmann::json& manoeuvre, double approach,
                                                      std::string& error);
    // The time of a timeline's last key, s.
    static double Duration(const nlohmann::json& timeline);

    // The sheet's height for that many cars at that width, px.
    static int Height(std::size_t cars, int width);
    static PlotImage Draw(const std::vector<CarResult>& cars, int width);
};

}  // namespace curbside::tuning
