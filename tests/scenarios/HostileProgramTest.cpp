// The game binary run as a careless or hostile user would: broken car files, a full disk, files that
// are not files and numbers out of range. Each run must end, say why, and exit with the right code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int code = -1;
    std::string out;  // stdout and stderr
};

class HostileProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testsupport::UniqueTempPath("hostile-program");
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        // A content folder of our own, so broken cars can be added beside the shipped ones.
        fs::copy(CURBSIDE_SOURCE_DIR "/content", dir_ / "content", fs::copy_options::recursive);
        std::ofstream(dir_ / "drive.json") << R"({"keys": [{"t": 0, "Acceleration": 1}, {"t": 0.5}]})";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the game headless with our content and data folder; a run that never ends is killed
    // after `limit` seconds and reads as code 124.
    GameRun Curbside(const std::string& args, int limit = 60) {
        const std::string cmd = "CURBSIDE_CONTENT='" + (dir_ / "content").string() + "' timeout " +
                                std::to_string(limit) + " " CURBSIDE_BINARY_DIR "/curbside --headless --data-dir '" +
                                (dir_ / "data").string() + "' " + args + " 2>&1";
        GameRun r;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p)
            return r;
        std::array<char, 512> buf;
        while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
        const int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
    void AddCar(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "content/templates/cars" / (name + ".json")) << text;
    }
    // The shipped hatchback with one value changed.
    // Sets one field of the shipped Hatchback's component of the given type.
    void AddBrokenHatchback(const std::string& name, const std::string& type, const std::string& field,
                            const nlohmann::json& value) {
        std::ifstream in(CURBSIDE_SOURCE_DIR "/content/templates/cars/Hatchback.json");
        nlohmann::json car = nlohmann::json::parse(in);
        for (nlohmann::json& c : car["components"])
            if (c.value("type", "") == type)
                c[nlohmann::json::json_pointer(field)] = value;
        AddCar(name, car.dump(1));
    }
    fs::path dir_;
};

TEST_F(HostileProgram, BrokenCarFilesAreNamedAndNeverHideTheOthers) {
    AddCar("Typo", "{ \"name\": \"Typo\", \"components\": [ { \"type\": \"CarController\" }, ]");
    AddCar("TypeNumber", R"({"name": "TypeNumber", "components": [{"type": 5}, {"type": "CarController"}]})");

    GameRun list = Curbside("--list-cars");
    EXPECT_EQ(list.code, 0) << list.out;  // used to abort on the number
    for (const char* car : {"Hatchback", "HeavyAWD", "SportsCoupe", "TypeNumber"})
        EXPECT_NE(list.out.find(std::string(car) + "\n"), std::string::npos) << car << " missing:\n" << list.out;
    EXPECT_NE(list.out.find("skipped " + (dir_ / "content/templates/cars/Typo.json").string()), std::string::npos)
        << list.out;

    GameRun typo = Curbside("--car Typo --frames 5");
    EXPECT_EQ(typo.code, 2);
    EXPECT_NE(typo.out.find("Typo.json: /: invalid JSON at line 1"), std::string::npos) << typo.out;
    EXPECT_EQ(typo.out.find("unknown car"), std::string::npos) << "the real reason, not \"unknown\"";

    EXPECT_EQ(Curbside("--car Hatchback --frames 5").code, 0) << "another car still drives";
    GameRun number = Curbside("--car TypeNumber --frames 5");
    EXPECT_EQ(number.code, 1) << number.out;
    EXPECT_NE(number.out.find("components/0/type"), std::string::npos) << number.out;
}

// A car that cannot be placed ends the run at once with a failure, with and without a time limit
// (it used to spin for ever, or exit 0 with no telemetry).
TEST_F(HostileProgram, ADriveWithABrokenCarFailsInsteadOfRunningOn) {
    AddBrokenHatchback("NoFinalDrive", "CarController", "/Gearbox/MainRatio", 0);
    const std::string drive = "--car NoFinalDrive --drive '" + (dir_ / "drive.json").string() + "'";
    for (const std::string limit : {"", " --seconds 2", " --frames 100"}) {
        GameRun r = Curbside(drive + limit + " --record '" + (dir_ / "t.csv").string() + "'", 30);
        EXPECT_EQ(r.code, 1) << limit << ":\n" << r.out;
        EXPECT_NE(r.out.find("Gearbox/MainRatio: 0 is outside the accepted range"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("cannot be placed"), std::string::npos) << r.out;
    }
}

TEST_F(HostileProgram, RecordingOntoAFullDiskStopsTheRecordingNotTheGame) {
    GameRun r = Curbside("--car Hatchback --drive '" + (dir_ / "drive.json").string() + "' --record /dev/full", 60);
    EXPECT_EQ(r.code, 1) << r.out;  // the drive ran to its end, but what was asked was not all done
    EXPECT_NE(r.out.find("--record: /dev/full: No space left on device; recording stopped after"),
              std::string::npos)
        << r.out;
}

TEST_F(HostileProgram, FilesThatAreNotFilesAndNumbersOutOfRangeAreRefused) {
    const fs::path fifo = dir_ / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string args;
        const char* message;
    };
    const Case cases[] = {
        {"--drive '" + fifo.string() + "'", "not a regular file"},  // used to block for ever
        {"--drive /dev/zero", "not a regular file"},                // used to eat memory
        {"--frames 2147483648", "from 0 to 2147483647"},
        {"--level 4294967298", "from 1 to 2147483647"},  // used to store level 2
        {"--level 0", "from 1 to 2147483647"},
        {"--level two", "from 1 to 2147483647"},
        {"--dt 1e-7", "from 0.001 to 1"},
    };
    for (const Case& c : cases) {
        GameRun r = Curbside(c.args + " --frames 3", 20);
        if (c.args.rfind("--frames", 0) == 0)
            r = Curbside(c.args, 20);
        EXPECT_EQ(r.code, 2) << c.args << ":\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << ":\n" << r.out;
    }
    EXPECT_FALSE(fs::exists(dir_ / "data/prefs.json")) << "a refused --level must not reach the save";
}

}  // namespace
