// The tuning pictures: telemetry files are read strictly, runs are overlaid only when comparable, the
// plot's axes and size follow the data, the run figures measure what they say, and the car sheet
// drives the game safely.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "src/vehicles/CarTelemetry.h"
#include "tests/support/TempDir.h"
#include "tools/tuning/CarSheet.h"
#include "tools/tuning/PlotAxis.h"
#include "tools/tuning/RunFigures.h"
#include "tools/tuning/TelemetryPlot.h"
#include "tools/tuning/TelemetryRun.h"

namespace curbside::tuning {
namespace {

// Four columns are enough for a row to come up short or to hold a bad field. The expected texts
// below rely on that count ("the header has 4") and on the names standing in this order.
constexpr const char* kShortHeader = "t,speed,rpm,gear";

// A run of `seconds` at `dt` steps with speed(t), in the telemetry's full format.
std::string FullRun(double seconds, double dt, double (*speed)(double), double yaw = 0.0) {
    std::string s = std::string(CarTelemetry::kHeader) + "\n";
    // Rounding instead of truncating keeps a quotient just below a whole number from losing a row.
    // Both ends are written, so 2 s at 0.02 s gives n = 100 and 101 rows.
    const int n = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i <= n; ++i) {
        const double t = i * dt;
        const double v = speed(t);
        // The comparison is strict, so the row at the halfway time is still unbraked: in a 20 s
        // run at 0.02 s steps the brake is first on at 10.02 s.
        const double brake = t > seconds * 0.5 ? 1.0 : 0.0;
        // The fields must keep the order of CarTelemetry::kHeader, so a changed header needs the
        // same change here. The fourth field is t × v, which is the distance covered only while
        // the speed is constant. The gear divides integers by n + 1, which keeps the last row in
        // gear 4: with n = 1000 it steps up at i = 251, 501 and 751, three shifts in all.
        s += fmt::format("{:.3f},0,0,{:.3f},{:.4f},2.0,{:.4f},{:.1f},{},{},{},0,0,0,0,0,1,1,0.5,0.7\n", t, t * v, v,
                         yaw, 1000 + 100 * t, 1 + i * 4 / (n + 1), 1.0 - brake, brake);
    }
    return s;
}

// Checks with EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
// function that returns a run. After a failed parse the test is already marked as failed, and the
// one-row fallback hands the caller a valid object instead of dereferencing an empty result.
TelemetryRun MustParse(const std::string& text, const std::string& name = "run.csv") {
    std::string error;
    auto run = TelemetryRun::Parse(text, name, error);
    EXPECT_TRUE(run) << error;
    return run ? *run : *TelemetryRun::Parse("t,speed\n0,0\n", name, error);
}

TEST(TelemetryRunTest, BrokenFilesGetOneLineNamingFileLineAndReason) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"empty", "", "run.csv: empty (expected the telemetry header"},
        {"blank lines only", "\n\n \n", "run.csv: empty"},
        {"header only", std::string(kShortHeader) + "\n", "run.csv: no rows after the header"},
        {"unknown column", "t,speed,wheelie\n0,0,0\n", "run.csv:1: unknown column \"wheelie\" (the telemetry writes t, x"},
        {"column twice", "t,speed,rpm,rpm\n", "run.csv:1: column \"rpm\" appears twice"},
        {"no time", "speed,rpm\n1,2\n", "run.csv:1: no \"t\" column"},
        {"no speed", "t,rpm\n0,2\n", "run.csv:1: no \"speed\" column"},
        {"short row", std::string(kShortHeader) + "\n0,1,900,1\n0.02,1,900\n", "run.csv:3: 3 fields, the header has 4"},
        {"not a number", std::string(kShortHeader) + "\n0,1,lots,1\n", "run.csv:2: rpm is \"lots\", not a number"},
        {"empty field", std::string(kShortHeader) + "\n0,,900,1\n", "run.csv:2: speed is \"\", not a number"},
        {"infinite", std::string(kShortHeader) + "\n0,inf,900,1\n", "run.csv:2: speed is \"inf\", not a number"},
        {"time going back", std::string(kShortHeader) + "\n0,1,900,1\n0.04,1,900,1\n0.02,1,900,1\n",
         "run.csv:4: t 0.02 does not come after the previous row's 0.04"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(TelemetryRun::Parse(c.text, "run.csv", error)) << c.what;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The expected texts may therefore stop early, for example before the full
        // list of known columns.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.what << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    }
}

TEST(TelemetryRunTest, ReadsTheTelemetrysOwnFileAndASubsetOfItsColumns) {
    const std::filesystem::path file = testsupport::UniqueTempPath("tuning_run.csv");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(file) << FullRun(2.0, 0.02, [](double t) { return 3.0 * t; });
    std::string error;
    auto run = TelemetryRun::Load(file, error);
    ASSERT_TRUE(run) << error;
    EXPECT_EQ(run->rows(), 101u);
    EXPECT_EQ(run->columns(), TelemetryRun::KnownColumns());
    // The unique path ends in the test's name, not in ".csv", and its last dot stands between
    // suite and test name. Taking stem() of the same path cuts both sides of the comparison at
    // that dot.
    EXPECT_EQ(run->label(), file.stem().string());
    EXPECT_NEAR(run->step(), 0.02, 1e-9);
    EXPECT_DOUBLE_EQ(run->Column("speed").back(), 6.0);
    EXPECT_DOUBLE_EQ(run->Column("slip_rear").front(), 0.7);
    std::filesystem::remove(file);

    // Columns in another order, CRLF line ends: "t" is found wherever it is.
    const TelemetryRun sub = MustParse("speed,t\r\n1,0\r\n2,0.5\r\n");
    // Taking the first column for the time would give 2 − 1 = 1.0 here instead of 0.5. A column
    // the file lacks reads as empty and not as an error, so check it before using front() or
    // back().
    EXPECT_DOUBLE_EQ(sub.duration(), 0.5);
    EXPECT_TRUE(sub.Column("rpm").empty());
    EXPECT_FALSE(TelemetryRun::Load("/nonexistent-dir/run.csv", error));
    EXPECT_EQ(error, "/nonexistent-dir/run.csv: cannot be read");
}

// Each pair differs from the reference run in one respect: first the length, which is allowed,
// then the step, then the columns. The first run in the list is the one the others are compared
// with.
TEST(TelemetryRunTest, OnlyRunsWithTheSameColumnsAndStepAreOverlaid) {
    const auto ramp = [](double t) { return t; };
    const TelemetryRun a = MustParse(FullRun(1.0, 0.02, ramp), "a.csv");
    const TelemetryRun longer = MustParse(FullRun(3.0, 0.02, ramp), "long.csv");
    const TelemetryRun fine = MustParse(FullRun(1.0, 0.01, ramp), "fine.csv");
    const TelemetryRun older = MustParse("t,speed,rpm\n0,0,900\n0.02,1,900\n", "old.csv");
    std::string error;
    EXPECT_TRUE(TelemetryRun::Comparable({a, longer}, error)) << error;
    EXPECT_FALSE(TelemetryRun::Comparable({a, fine}, error));
    EXPECT_EQ(error, "fine.csv: recorded at 0.0100 s steps, a.csv at 0.0200 s: record both with the same --dt");
    EXPECT_FALSE(TelemetryRun::Comparable({a, older}, error));
    EXPECT_EQ(error.rfind("old.csv: its columns differ from a.csv's (lacks x, y, z,", 0), 0u) << error;
    // With the order swapped the short recording is the reference, so the same difference is
    // reported as columns added instead of lacking.
    EXPECT_FALSE(TelemetryRun::Comparable({older, a}, error));
    EXPECT_NE(error.find("adds x, y, z"), std::string::npos) << error;
}

TEST(PlotAxisTest, TimeSpansExactlyTheDataAndValuesWidenToRoundNumbers) {
    const PlotAxis t = PlotAxis::Exact(0.0, 10.0, 10);
    EXPECT_DOUBLE_EQ(t.lo, 0.0);
    EXPECT_DOUBLE_EQ(t.hi, 10.0);
    EXPECT_DOUBLE_EQ(t.ticks.front(), 0.0);
    EXPECT_DOUBLE_EQ(t.ticks.back(), 10.0);
    // An exact axis stops where the data stops, so a tick at 10 would lie outside and the last one
    // stays at 9.
    const PlotAxis odd = PlotAxis::Exact(0.0, 9.98, 10);
    EXPECT_DOUBLE_EQ(odd.hi, 9.98);
    EXPECT_DOUBLE_EQ(odd.ticks.back(), 9.0);

    // The span of 90.2 divided by 5 is 18.04, and the step lands on the round 20. The ends then
    // move outwards to multiples of it, −3.2 to −20 and 87 to 100, which makes six intervals, so
    // the 5 is not a strict limit.
    const PlotAxis v = PlotAxis::Rounded(-3.2, 87.0, 5);
    EXPECT_DOUBLE_EQ(v.step, 20.0);
    EXPECT_DOUBLE_EQ(v.lo, -20.0);
    EXPECT_DOUBLE_EQ(v.hi, 100.0);
    EXPECT_EQ(v.Label(40.0), "40");
    // Data that is all one value would leave an axis without height, and scaling by that height
    // would divide by zero, so the range has to open on both sides.
    const PlotAxis flat = PlotAxis::Rounded(0.0, 0.0, 5);
    EXPECT_LT(flat.lo, 0.0);
    EXPECT_GT(flat.hi, 0.0);
    // The decimals of a label follow the axis: none at a step of 20, one on this range below 1.
    const PlotAxis small = PlotAxis::Rounded(0.0, 0.9, 5);
    EXPECT_EQ(small.Label(0.2), "0.2");
    EXPECT_EQ(small.Label(-0.01), "0.0");  // no "-0.0" on a tick
}

TEST(TelemetryPlotTest, SizeAndAxesFollowTheRuns) {
    const auto ramp = [](double t) { return 2.0 * t; };
    const TelemetryRun ten = MustParse(FullRun(10.0, 0.02, ramp), "ten.csv");
    const TelemetryRun twenty = MustParse(FullRun(20.0, 0.02, ramp), "twenty.csv");

    const PlotLayout one = TelemetryPlot::Layout({ten}, 1000, "");
    EXPECT_EQ(one.width, 1000);
    EXPECT_DOUBLE_EQ(one.time.lo, 0.0);
    EXPECT_DOUBLE_EQ(one.time.hi, 10.0);
    EXPECT_DOUBLE_EQ(one.time.ticks.back(), 10.0);
    ASSERT_EQ(one.panels.size(), TelemetryPlot::StandardPanels().size());
    // Speed reaches 20 m/s = 72 km/h: the speed axis holds it.
    EXPECT_EQ(one.panels.front().title, "Speed");
    EXPECT_GE(one.panels.front().axis.hi, 72.0);
    // The upper bound catches an axis stretched far past the data, which would flatten the curve.
    EXPECT_LT(one.panels.front().axis.hi, 100.0);

    // The common time axis reaches the end of the longest run and the speed axis holds the fastest
    // one, 2 × 20 = 40 m/s = 144 km/h. The height depends on the panels, not on how many runs are
    // laid over each other.
    const PlotLayout both = TelemetryPlot::Layout({ten, twenty}, 1000, "");
    EXPECT_DOUBLE_EQ(both.time.hi, 20.0);
    EXPECT_GE(both.panels.front().axis.hi, 144.0);
    EXPECT_EQ(both.height, one.height);

    // A recording with fewer columns gets only the panels it can fill, and a shorter picture.
    const TelemetryRun few = MustParse("t,speed,rpm,gear\n0,0,900,1\n5,10,3000,2\n", "few.csv");
    const PlotLayout less = TelemetryPlot::Layout({few}, 1000, "");
    ASSERT_EQ(less.panels.size(), 2u);
    EXPECT_EQ(less.panels[1].title, "Engine");
    EXPECT_LT(less.height, one.height);
    EXPECT_DOUBLE_EQ(less.time.hi, 5.0);

    // The written PNG has the laid-out size and the run's colour on it.
    const std::filesystem::path png = testsupport::UniqueTempPath("tuning_plot.png");
    std::string error;
    ASSERT_TRUE(TelemetryPlot::Draw({ten}, one, "ten").WritePng(png, error)) << error;
    auto image = engine::Texture2D::Load(png.string(), &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width(), one.width);
    EXPECT_EQ(image->height(), one.height);
    const Rgb c = TelemetryPlot::RunColour(0);
    // Counts only exact matches of red, green and blue, so a pixel blended with the background
    // does not count. Alpha is ignored.
    int coloured = 0;
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) {
            const std::uint8_t* p = image->data() + (static_cast<std::size_t>(y) * image->width() + x) * 4;
            coloured += p[0] == c.r && p[1] == c.g && p[2] == c.b;
        }
    EXPECT_GT(coloured, 1000);
    std::filesystem::remove(png);
    EXPECT_FALSE(TelemetryPlot::Draw({ten}, one, "ten").WritePng("/nonexistent-dir/p.png", error));
    EXPECT_EQ(error, "/nonexistent-dir/p.png: cannot be written");
}

TEST(RunFiguresTest, MeasuresLaunchBrakeCircleAndStep) {
    // 100 km/h at 10 s, then braking at 5 m/s² from 10 s (the brake comes on halfway).
    const TelemetryRun run = MustParse(FullRun(20.0, 0.02, [](double t) {
        const double v100 = 100.0 / 3.6;
        return t <= 10.0 ? v100 * t / 10.0 : std::max(0.0, v100 - 5.0 * (t - 10.0));
    }));
    const LaunchFigures launch = RunFigures::Launch(run);
    ASSERT_TRUE(launch.to100);
    // The speed at 10 s is written with four decimals as 27.7778, rounded up, so that row stands
    // at 100.00008 km/h and does reach the threshold. The tolerance is one time step.
    EXPECT_NEAR(*launch.to100, 10.0, 0.02);
    EXPECT_NEAR(launch.topSpeed, 100.0, 0.1);
    // FullRun changes gear at 5.02, 10.02 and 15.02 s here, so the count covers the whole
    // recording, including the part after 100 km/h is reached.
    EXPECT_EQ(launch.shifts, 3);
    EXPECT_FALSE(RunFigures::TimeToSpeed(run, 120.0));

    std::string error;
    const auto brake = RunFigures::Brake(run, error);
    ASSERT_TRUE(brake) << error;
    EXPECT_TRUE(brake->stopped);
    // The first braked row, at 10.02 s, is already 0.1 m/s slower than the peak, which is 99.64
    // km/h; the tolerance leaves room for that.
    EXPECT_NEAR(brake->fromSpeed, 100.0, 0.5);
    const double v = 100.0 / 3.6;
    // At 5 m/s² this is 27.78² / 10, about 77.2 m, and standstill comes about 5.56 s after the
    // peak. From there the run's speed is held at zero, so the recording does contain the stop.
    EXPECT_NEAR(brake->distance, v * v / 10.0, 1.0);  // v² / 2a
    EXPECT_NEAR(brake->time, v / 5.0, 0.1);
    EXPECT_NEAR(brake->meanDecel, 5.0 / RunFigures::kG, 0.02);
    EXPECT_FALSE(RunFigures::Brake(MustParse("t,speed,brake\n0,1,0\n1,1,0\n", "coast.csv"), error));
    EXPECT_EQ(error, "coast.csv: the brake never comes on");

    // 10 m/s on a circle at 0.5 rad/s: radius 20 m, 0.51 g.
    const TelemetryRun circle = MustParse(FullRun(10.0, 0.02, [](double) { return 10.0; }, 0.5));
    // The radius is speed over yaw rate, 10 / 0.5, and the lateral acceleration is their product,
    // 5 m/s², given in g. The body slip of 2.0 is the constant that FullRun writes into every row.
    const CircleFigures c = RunFigures::Circle(circle, 4.0, 10.0);
    EXPECT_NEAR(c.radius, 20.0, 1e-6);
    EXPECT_NEAR(c.lateral, 5.0 / RunFigures::kG, 1e-6);
    EXPECT_NEAR(c.bodySlip, 2.0, 1e-6);
    EXPECT_TRUE(c.steady);

    // A step at 1 s: the yaw rate rises over 0.5 s to 0.6 rad/s, overshoots to 0.75 and settles at 0.5.
    std::string text = "t,speed,yaw_rate\n";
    for (int i = 0; i <= 250; ++i) {
        const double t = i * 0.02;
        // The ramp climbs by 1.5 rad/s each second up to 0.75, stays there until 2 s and then
        // drops to the steady 0.5.
        const double yaw = t < 1.0 ? 0.0 : t < 1.5 ? 1.5 * (t - 1.0) : t < 2.0 ? 0.75 : 0.5;
        text += fmt::format("{:.2f},20,{:.4f}\n", t, -yaw);  // a right turn: negative yaw rate
    }
    const StepFigures s = RunFigures::Step(MustParse(text), 1.0, 5.0);
    // The steady value has to come from the settled part: a mean over the whole window from 1 to 5
    // s would be about 0.516 rad/s, well outside the tolerance. Figures are magnitudes, so the
    // negative yaw rate of a right turn gives positive results.
    EXPECT_NEAR(s.steadyYaw, 0.5 * 57.2958, 0.01);
    EXPECT_NEAR(s.responseTime, 0.3, 0.021);  // 90 % of 0.5 at 1.5 × (t − 1) = 0.45
    // The peak exceeds the steady value by (0.75 − 0.5) / 0.5, which is 50 %.
    EXPECT_NEAR(s.overshoot, 50.0, 0.1);
    EXPECT_NEAR(s.lateral, 0.5 * 20.0 / RunFigures::kG, 1e-6);
}

TEST(CarSheetTest, ApproachShiftsTheManoeuvreBehindFullThrottle) {
    std::string error;
    const auto j = CarSheet::WithApproach(
        nlohmann::json::parse(R"({"keys": [{"t": 0, "BrakeReverse": 1}, {"t": 4, "command": "NextGear"}]})"), 7.5,
        error);
    ASSERT_TRUE(j) << error;
    const auto& keys = (*j)["keys"];
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], nlohmann::json::parse(R"({"t": 0.0, "Acceleration": 1.0})"));
    EXPECT_DOUBLE_EQ(keys[1]["t"].get<double>(), 7.5);
    EXPECT_EQ(keys[2]["command"], "NextGear");
    // The last key moves from 4 s to 4 + 7.5 = 11.5 s, and the duration is the time of that key.
    EXPECT_DOUBLE_EQ(CarSheet::Duration(*j), 11.5);
    // From standstill nothing is added.
    EXPECT_EQ(CarSheet::WithApproach(nlohmann::json::parse(R"({"keys": [{"t": 1}]})"), 0.0, error)->at("keys").size(),
              1u);
    EXPECT_FALSE(CarSheet::WithApproach(nlohmann::json::parse("[]"), 1.0, error));
    EXPECT_EQ(error, "expected an object with an array \"keys\"");
    EXPECT_FALSE(CarSheet::WithApproach(nlohmann::json::parse(R"({"keys": [{"t": 0}, {"Acceleration": 1}]})"), 1.0,
                                        error));
    // The index counts from 0 in the caller's own list, before an approach key is put in front.
    EXPECT_EQ(error, "keys[1]: expected an object with a time \"t\"");
    // Every committed timeline exists and is shaped for it.
    for (const SheetRun& run : CarSheet::StandardRuns()) {
        std::ifstream in(std::filesystem::path(CURBSIDE_TUNING_RUNS_DIR) / run.file);
        ASSERT_TRUE(in) << run.file;
        // A file that is not valid JSON makes parse throw, which gtest reports as a failure of
        // this test.
        EXPECT_TRUE(CarSheet::WithApproach(nlohmann::json::parse(in), 3.0, error)) << run.file << ": " << error;
    }
}

// Gives each case a scratch directory of its own that holds the working files, the sheet and the
// fake game, and removes all of it afterwards. The game path stays unset until FakeGame is called,
// so call it, or set the path, before using the options.
class CarSheetGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::UniqueTempPath("tuning_sheet");
        std::filesystem::create_directories(dir);
        options.work = dir;
        options.out = dir / "sheet.png";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // A stand-in for the game: a shell script with this body.
    void FakeGame(const std::string& body) {
        options.game = dir / "game";
        // The temporary stream closes the script before it is run; Linux refuses to execute a file
        // that is still open for writing. Calling this again in the same case truncates and
        // replaces the earlier script.
        std::ofstream(options.game) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(options.game, std::filesystem::perms::owner_all);
    }
    std::filesystem::path dir;
    CarSheet::Options options;
};

TEST_F(CarSheetGameTest, CarNamesComeFromTheGameAndNeverActAsPaths) {
    FakeGame("printf 'Hatchback\\nHeavyAWD\\n\\nSports-Coupe_2\\n'");
    std::string error;
    auto cars = CarSheet::ListCars(options, error);
    ASSERT_TRUE(cars) << error;
    EXPECT_EQ(*cars, (std::vector<std::string>{"Hatchback", "HeavyAWD", "Sports-Coupe_2"}));

    // One bad name fails the whole list, even with a valid car before it. The three stand for a
    // way out of the directory, a word that reads as an option, and a name with a space.
    for (const char* bad : {"../../etc/evil", "--frames", "two words"}) {
        FakeGame(std::string("echo Hatchback; echo '") + bad + "'");
        EXPECT_FALSE(CarSheet::ListCars(options, error)) << bad;
        EXPECT_NE(error.find(std::string("\"") + bad + "\" is not a car name"), std::string::npos) << error;
    }
    // The command true succeeds and prints nothing, so an empty list counts as an error even at
    // exit status 0.
    FakeGame("true");
    EXPECT_FALSE(CarSheet::ListCars(options, error));
    EXPECT_NE(error.find("--list-cars: no cars"), std::string::npos) << error;
}

TEST_F(CarSheetGameTest, AFailingOrMissingGameIsReportedWithItsLastErrorLine) {
    FakeGame("echo 'starting' >&2; echo 'curbside: --car: unknown car' >&2; exit 2");
    std::string error;
    // Make asks for the car list first, so the failure shows up there. Only the last line of the
    // error output is quoted, not "starting".
    EXPECT_FALSE(CarSheet::Make(options, error));
    EXPECT_NE(error.find("--list-cars exited with status 2: curbside: --car: unknown car"), std::string::npos)
        << error;
    options.game = dir / "no-such-game";
    EXPECT_FALSE(CarSheet::RunGame(options.game, {"--list-cars"}, dir / "o", dir / "e", error));
    // 127 is the shell's convention for a command that cannot be found, so a missing game is
    // reported in the same form as one that ran and failed.
    EXPECT_NE(error.find("exited with status 127"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(CarSheetDrawTest, TheSheetGrowsARowPerCar) {
    const TelemetryRun run = MustParse(FullRun(4.0, 0.02, [](double t) { return 8.0 * t; }));
    // Only the launch is filled in, so drawing has to cope with a car that has no other
    // recordings.
    CarResult a;
    a.car = "A";
    a.launch = run;
    a.launchFigures = RunFigures::Launch(run);
    CarResult b = a;
    b.car = "B";
    const PlotImage one = CarSheet::Draw({a}, 1200);
    const PlotImage two = CarSheet::Draw({a, b}, 1200);
    EXPECT_EQ(one.width(), 1200);
    EXPECT_EQ(one.height(), CarSheet::Height(1, 1200));
    EXPECT_EQ(two.height(), CarSheet::Height(2, 1200));
    EXPECT_GT(two.height(), one.height());
    // A third car must add exactly as much height as the second did, so rows are equally tall and
    // the fixed part is counted once.
    EXPECT_EQ(CarSheet::Height(3, 1200) - CarSheet::Height(2, 1200), two.height() - one.height());
}

}  // namespace
}  // namespace curbside::tuning
