/*
 * The command line is checked at two levels. The parsing tests work on a CommandLine object in
 * this process, in a fixed order: register the flags, call Parse, then read values, require ranges
 * or build EngineOptions. The Program tests run the built executable through a shell and judge
 * only its exit code and its output.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"

namespace engine {
namespace {

// Each call gives a fresh parser, so no values or error text carry over between cases. Further
// options must be added before Parse, which refuses names it does not know.
CommandLine Core() {
    CommandLine cli;
    cli.AddCoreFlags();
    return cli;
}

TEST(CommandLineParsing, ValuesSwitchesAndBothValueForms) {
    CommandLine cli = Core();
    cli.AddOption("--scene", "NAME", "start in this scene");
    ASSERT_EQ(cli.Parse({"--headless", "--frames", "12", "--dt=0.02", "--scene", "Game", "--frames", "30"}),
              CommandLine::Result::Ok);
    EXPECT_TRUE(cli.Has("--headless"));
    EXPECT_FALSE(cli.Has("--seconds"));
    EXPECT_EQ(cli.IntValue("--frames", -1), 30);  // the last one wins
    EXPECT_DOUBLE_EQ(*cli.DoubleValue("--dt", 0), 0.02);
    EXPECT_EQ(cli.ValueOr("--scene", "Splash"), "Game");
    EXPECT_EQ(cli.DoubleValue("--seconds", -1), -1.0);
    EngineOptions o = EngineOptions::FromCommandLine(cli);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 30);
    EXPECT_FLOAT_EQ(o.forcedFrameTime, 0.02f);
    // A limit that was not given stays negative, which keeps it apart from a real limit of 0.
    EXPECT_LT(o.seconds, 0);
}

TEST(CommandLineParsing, Errors) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"game.json"}, "unknown option 'game.json'"},
        {{"--frames"}, "option '--frames' needs a value (N)"},
        {{"--headless=1"}, "option '--headless' takes no value"},
    };
    for (const Case& c : cases) {
        CommandLine cli = Core();
        EXPECT_EQ(cli.Parse(c.args), CommandLine::Result::Error);
        EXPECT_EQ(cli.error(), c.error);
    }
    // Parse accepts any text as a value, so "ten" and "-1" both pass it. Only the Require calls
    // look at the value, and they need the lowest number allowed.
    CommandLine cli = Core();
    ASSERT_EQ(cli.Parse({"--frames", "ten", "--dt", "-1"}), CommandLine::Result::Ok);
    EXPECT_FALSE(cli.RequireInt("--frames", 0));
    EXPECT_EQ(cli.error(), "option '--frames' needs a whole number of at least 0, got 'ten'");
    EXPECT_FALSE(cli.RequireDouble("--dt", 0.0));
    EXPECT_TRUE(cli.RequireDouble("--seconds", 0.0));  // absent is fine
}

TEST(CommandLineParsing, HelpAndUsageListEveryRegisteredFlag) {
    CommandLine cli = Core();
    cli.AddSwitch("--mobile", "mobile behaviour on desktop");
    EXPECT_EQ(cli.Parse({"--frames", "3", "--help"}), CommandLine::Result::Help);
    std::string usage = cli.Usage();
    for (const char* s : {"--headless", "--frames N", "--seconds S", "--dt S", "--help", "--mobile",
                          "mobile behaviour on desktop"})
        EXPECT_NE(usage.find(s), std::string::npos) << s;
}

// The built program: exit codes and output.
struct ProgramRun {
    // Stays -1 when the program could not be started or did not exit by itself; no test expects
    // that code.
    int code;
    std::string out;
};
ProgramRun RunCurbside(const std::string& args) {
    // The arguments go to the shell unquoted, so it splits them at spaces. Sending stderr into
    // stdout lets the tests find the usage text whichever stream it was printed to.
    std::string cmd = std::string(CURBSIDE_BINARY_DIR) + "/curbside " + args + " 2>&1";
    ProgramRun r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    std::array<char, 512> buf;
    while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    int status = pclose(p);
    // pclose gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512, and
    // WEXITSTATUS turns it back into 2.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class Program : public ::testing::Test {
protected:
    // A skip raised in SetUp also keeps the test body from running, so a missing program is not
    // reported as a failure.
    void SetUp() override {
        FILE* f = fopen((std::string(CURBSIDE_BINARY_DIR) + "/curbside").c_str(), "r");
        if (!f)
            GTEST_SKIP() << "curbside is not built";
        fclose(f);
    }
};

TEST_F(Program, HeadlessRunsAndExitsZero) {
    EXPECT_EQ(RunCurbside("--headless --frames 10").code, 0);
    EXPECT_EQ(RunCurbside("--headless --seconds 0.2 --dt 0.02").code, 0);
}

TEST_F(Program, HelpPrintsUsageAndExitsZero) {
    ProgramRun r = RunCurbside("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("usage: curbside"), std::string::npos);
    EXPECT_NE(r.out.find("--headless"), std::string::npos);
}

TEST_F(Program, BadArgumentsPrintUsageAndExitTwo) {
    // An unknown name, a missing value, a number below the range and text that is no number must
    // all end the same way, whether Parse or a later value check refuses them.
    for (const char* args : {"--no-such-flag", "--frames", "--frames -3", "--dt abc"}) {
        ProgramRun r = RunCurbside(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.out.find("usage: curbside"), std::string::npos) << args;
    }
}

}  // namespace
}  // namespace engine
